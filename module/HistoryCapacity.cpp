#include "HistoryCapacity.h"

#include "ProcessState.h"

std::uint32_t historyCapacity()
{
    return getCapacity(HistoryLockGuard{});
}

// A number that changes the one in force is the operator's, and the unload
// writes it (Settings.h). Replies will be shorter after a lower one: the
// kept block, sized for the longer ones, goes, once the lock is let go.
void changeHistoryCapacity(std::uint32_t capacity)
{
    bool lowered = false;
    {
        HistoryLockGuard lock;
        lowered = capacity < getCapacity(lock);
        processState.capacitySetByOperator |= capacity != getCapacity(lock);
        setCapacity(lock, capacity);
    }
    if (lowered)
        releaseKeptReply(processState.keptReply);
}
