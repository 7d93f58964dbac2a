#include "ProcessState.h"

ProcessState processState;

// Out of line: every hold of the lock shares this one copy.
HistoryLockGuard::HistoryLockGuard()
{
    EnterCriticalSection(&processState.historyLock);
}

HistoryLockGuard::~HistoryLockGuard()
{
    ChunkList released = takeReleased(processState.historyBuffer.pool);
    LeaveCriticalSection(&processState.historyLock);
    releaseChunks(released);
}
