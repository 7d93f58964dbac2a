#include "ProcessState.h"

ProcessState processState;

// Out of line: every hold of the lock shares this one copy.
HistoryLockGuard::HistoryLockGuard() : LockedBuffer(processState.historyBuffer)
{
    EnterCriticalSection(&processState.historyLock);
}

HistoryLockGuard::~HistoryLockGuard()
{
    ChunkList released = takeReleased(buffer().pool);
    LeaveCriticalSection(&processState.historyLock);
    releaseChunks(released);
}
