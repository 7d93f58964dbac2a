/*
 * Searches for "|" with memchr, either to count them or to copy the text run by run with escapes
 * between.
 */
#include "Terminator.h"

#include <cstring>

namespace {

// The next "|" in [begin, end), or end.
const char* nextTerminator(const char* begin, const char* end)
{
    const void* const found = std::memchr(begin, TERMINATOR, static_cast<std::size_t>(end - begin));
    return found == nullptr ? end : static_cast<const char*>(found);
}

}  // namespace

std::size_t countTerminators(const char* begin, const char* end)
{
    std::size_t count = 0;
    // After a "|" in the last byte, at + 1 is end: an empty search, which ends the loop.
    for (const char* at = nextTerminator(begin, end); at != end; at = nextTerminator(at + 1, end))
        ++count;
    return count;
}

// The caller provides the room, five bytes more per "|": "a|b" becomes 8 bytes. The output must
// not overlap the input.
char* putEscaped(char* at, const char* begin, const char* end)
{
    for (const char* terminator = nextTerminator(begin, end); terminator != end;
         terminator = nextTerminator(begin, end)) {
        std::memcpy(at, begin, static_cast<std::size_t>(terminator - begin));
        at += terminator - begin;
        std::memcpy(at, ESCAPED_TERMINATOR, ESCAPED_TERMINATOR_SIZE);
        at += ESCAPED_TERMINATOR_SIZE;
        begin = terminator + 1;
    }
    std::memcpy(at, begin, static_cast<std::size_t>(end - begin));
    return at + (end - begin);
}
