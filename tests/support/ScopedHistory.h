#pragma once

#include "history/HistoryBuffer.h"

// A buffer of a test's own, emptied when it goes out of scope, as the module
// empties its one buffer at unload.
struct ScopedHistory : HistoryBuffer {
    ScopedHistory() = default;
    ~ScopedHistory() { clearHistory(*this); }
    ScopedHistory(const ScopedHistory&) = delete;
    ScopedHistory& operator=(const ScopedHistory&) = delete;
};
