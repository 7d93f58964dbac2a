#pragma once

#include "history/HistoryBuffer.h"

// A buffer of a test's own, emptied when it goes out of scope, as the module
// empties its one buffer at unload.
struct ScopedBuffer : HistoryBuffer {
    ScopedBuffer() = default;
    ~ScopedBuffer() { clearHistory(*this); }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
};
