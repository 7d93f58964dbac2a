#pragma once

// How the stored lines appear in a reply, shared by the report, which sizes
// them, and by each set of byte routines, which writes them.

#include "history/HistoryBuffer.h"

#include <cstddef>
#include <cstring>

// A "|" inside a line would end the message early on the client and let the
// rest of the line pass as a protocol command of its own.
constexpr char ESCAPED_TERMINATOR[] = "&#124;";
constexpr std::size_t ESCAPED_TERMINATOR_SIZE = sizeof ESCAPED_TERMINATOR - 1;

// Copies size bytes to `to`; answers the position after them.
inline char* copyBytes(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, size);
    return to + size;
}

// Always inlined into the one function of each set that calls it, so that
// its copy and find are compiled as that function is: with SSE2 only there.
#if defined(_MSC_VER)
#define REPORT_LINES_INLINE __forceinline
#else
#define REPORT_LINES_INLINE __attribute__((always_inline)) inline
#endif

// Writes the entries from first on: each after a line feed, every "|" in it
// escaped; answers the position after the last byte written. A template, so
// that each set of byte routines gets a loop of its own with its copy inlined:
// a call per line would cost as much as copying the line.
template <typename Copy, typename Find>
REPORT_LINES_INLINE char* putReportLines(char* at, const HistoryEntry* first, Copy copy, Find find)
{
    for (const HistoryEntry* entry = first; entry != nullptr; entry = entry->next) {
        *at++ = '\n';
        const char* from = entryText(*entry);
        const char* const end = from + entry->size;
        if (entry->terminators != 0) {
            for (const char* terminator = find(from, end); terminator != end;
                 terminator = find(from, end)) {
                at = copy(at, from, static_cast<std::size_t>(terminator - from));
                at = copy(at, ESCAPED_TERMINATOR, ESCAPED_TERMINATOR_SIZE);
                from = terminator + 1;
            }
        }
        at = copy(at, from, static_cast<std::size_t>(end - from));
    }
    return at;
}
