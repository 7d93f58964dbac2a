#include "LineBreaks.h"

#include <cstring>

namespace {

// Only lines with a break are written here: a plain loop does.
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
