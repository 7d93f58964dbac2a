#include "HistoryCapacity.h"

#include "ProcessState.h"

std::uint32_t historyCapacity()
{
    return getCapacity(HistoryLockGuard{});
}

// Replies will be shorter: the kept block, sized for the longer ones, goes,
// once the lock is let go.
void changeHistoryCapacity(std::uint32_t capacity)
{
    bool lowered = false;
    {
        HistoryLockGuard lock;
        lowered = capacity < getCapacity(lock);
        setCapacity(lock, capacity);
    }
    if (lowered)
        releaseKeptReply(processState.keptReply);
}
