#include "Terminator.h"

#include <algorithm>
#include <cstring>

std::size_t countTerminators(const char* begin, const char* end)
{
    return static_cast<std::size_t>(std::count(begin, end, TERMINATOR));
}

char* putEscaped(char* at, const char* begin, const char* end)
{
    for (const char* terminator = std::find(begin, end, TERMINATOR); terminator != end;
         terminator = std::find(begin, end, TERMINATOR)) {
        std::memcpy(at, begin, static_cast<std::size_t>(terminator - begin));
        at += terminator - begin;
        std::memcpy(at, ESCAPED_TERMINATOR, ESCAPED_TERMINATOR_SIZE);
        at += ESCAPED_TERMINATOR_SIZE;
        begin = terminator + 1;
    }
    std::memcpy(at, begin, static_cast<std::size_t>(end - begin));
    return at + (end - begin);
}
