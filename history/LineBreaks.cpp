#include "LineBreaks.h"

#include <cstdint>
#include <cstring>

namespace {

// A plain loop: most lines have no break, and this is all the code it needs.
const char* nextBreak(const char* at, const char* end)
{
    while (at != end && *at != '\n' && *at != '\r')
        ++at;
    return at;
}

// Past the break at `at`: CR LF is one break.
const char* pastBreak(const char* at, const char* end)
{
    return at + (*at == '\r' && at + 1 != end && at[1] == '\n' ? 2 : 1);
}

}  // namespace

std::size_t indentedSize(const char* begin, const char* end)
{
    std::size_t size = static_cast<std::size_t>(end - begin);
    for (const char* at = nextBreak(begin, end); at != end; at = nextBreak(at, end)) {
        const char* const past = pastBreak(at, end);
        if (size > SIZE_MAX - INDENTED_BREAK_SIZE)
            return SIZE_MAX;
        size = size + INDENTED_BREAK_SIZE - static_cast<std::size_t>(past - at);
        at = past;
    }
    return size;
}

char* putIndented(char* at, const char* begin, const char* end)
{
    for (const char* found = nextBreak(begin, end); found != end; found = nextBreak(begin, end)) {
        std::memcpy(at, begin, static_cast<std::size_t>(found - begin));
        at += found - begin;
        std::memcpy(at, INDENTED_BREAK, INDENTED_BREAK_SIZE);
        at += INDENTED_BREAK_SIZE;
        begin = pastBreak(found, end);
    }
    std::memcpy(at, begin, static_cast<std::size_t>(end - begin));
    return at + (end - begin);
}
