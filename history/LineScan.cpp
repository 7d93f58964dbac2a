#include "LineScan.h"

#include "LineBreaks.h"
#include "Terminator.h"

#include <cstdint>

// Most bytes are none of the three looked for, and are told so by one
// comparison: every byte above CR but "|".
LineScan scanLine(const char* begin, const char* end)
{
    LineScan scan = {0, static_cast<std::size_t>(end - begin)};
    for (const char* at = begin; at != end; ++at) {
        const char c = *at;
        if (static_cast<unsigned char>(c) > '\r' && c != TERMINATOR)
            continue;
        if (c == TERMINATOR) {
            ++scan.terminators;
            continue;
        }
        if (c != '\n' && c != '\r')
            continue;
        const bool crlf = c == '\r' && at + 1 != end && at[1] == '\n';
        if (scan.storedSize > SIZE_MAX - INDENTED_BREAK_SIZE)
            return {scan.terminators, SIZE_MAX};
        scan.storedSize += INDENTED_BREAK_SIZE - (crlf ? 2 : 1);
        at += crlf ? 1 : 0;
    }
    return scan;
}
