#include "FailingAllocator.h"

#include "history/Allocation.h"

#include <cstdlib>

namespace {

thread_local unsigned long allocationsBeforeFailure = 0;  // 0: none planned
thread_local bool allocationFailed = false;
thread_local unsigned long allocations = 0;
thread_local std::size_t actionThreshold = 0;
thread_local void (*plannedAction)() = nullptr;

}  // namespace

void failNthAllocation(unsigned long n)
{
    allocationFailed = false;
    allocationsBeforeFailure = n;
}

void beforeAllocationOfAtLeast(std::size_t bytes, void (*action)())
{
    actionThreshold = bytes;
    plannedAction = action;
}

bool stopFailingAllocations()
{
    allocationsBeforeFailure = 0;
    return allocationFailed;
}

unsigned long allocationsMade()
{
    return allocations;
}

void* allocateBytes(std::size_t size)
{
    ++allocations;
    if (plannedAction != nullptr && size >= actionThreshold) {
        void (*const action)() = plannedAction;
        plannedAction = nullptr;
        action();
    }
    if (allocationsBeforeFailure != 0 && --allocationsBeforeFailure == 0) {
        allocationFailed = true;
        return nullptr;
    }
    return std::malloc(size);
}

void releaseBytes(void* block)
{
    std::free(block);
}
