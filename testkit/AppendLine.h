#pragma once

#include "history/HistoryBuffer.h"

#include <cstring>

// A line stored as the plugin stores one, stamped with the given time, by a
// caller that holds the lock throughout; what the buffer releases stays for
// the caller to free.
inline bool appendLine(LockedBuffer locked, const char* line, std::size_t length,
                       const LocalTime& time)
{
    return appendLine(
        line, length, [locked](auto operation) { operation(locked); }, [&time] { return time; });
}

// The same for a line up to its NUL.
inline bool appendLine(LockedBuffer locked, const char* line, const LocalTime& time)
{
    return appendLine(locked, line, std::strlen(line), time);
}
