#pragma once

struct HistoryBuffer;

// The buffer in the hands of whoever holds the lock its callers serialise
// on. A function that must run under that lock takes one of these where it
// would take the buffer, and only a holder makes one, by deriving from it:
// a guard of the lock, or the owner of a buffer that no other thread
// reaches. So a call with the lock let go does not compile, and the token
// costs what passing the buffer does.
class LockedBuffer {
public:
    HistoryBuffer& buffer() const { return *held; }

protected:
    explicit LockedBuffer(HistoryBuffer& buffer) : held(&buffer) {}

private:
    HistoryBuffer* held;
};
