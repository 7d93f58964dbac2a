#pragma once

#include "history/HistoryBuffer.h"

// A buffer of a test's own, emptied when it goes out of scope, as the module
// empties its one buffer at unload. No other thread reaches it, so that it
// is its own token (LockedBuffer.h).
struct ScopedBuffer : HistoryBuffer, LockedBuffer {
    ScopedBuffer() : LockedBuffer(static_cast<HistoryBuffer&>(*this)) {}
    ~ScopedBuffer() { clearHistory(*this); }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;
};
