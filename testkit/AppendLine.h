#pragma once

#include "history/HistoryBuffer.h"

#include <cstring>

// A line stored as the plugin stores one, stamped with the given time, by a
// caller that holds whatever lock it needs throughout; what the buffer
// releases stays for the caller to free.
inline bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length,
                       const LocalTime& time)
{
    return appendLine(
        buffer, line, length, [](auto operation) { operation(); }, [&time] { return time; });
}

// The same for a line up to its NUL.
inline bool appendLine(HistoryBuffer& buffer, const char* line, const LocalTime& time)
{
    return appendLine(buffer, line, std::strlen(line), time);
}
