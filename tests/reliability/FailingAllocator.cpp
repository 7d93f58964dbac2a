/*
 * Stands in for the module's allocation pair on top of malloc and free. Plans and request counts
 * are thread_local, so one thread's plan leaves the others alone, while the byte totals are
 * atomics shared by all threads. A request is counted first, then runs a planned action, then may
 * fail as planned, and only then reaches malloc.
 */
#include "FailingAllocator.h"

#include "history/Allocation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

thread_local unsigned long allocationsBeforeFailure = 0;  // 0: none planned
thread_local bool allocationFailed = false;
thread_local unsigned long allocations = 0;
thread_local std::size_t actionThreshold = 0;
thread_local void (*plannedAction)() = nullptr;

// Each block starts with its size, so that a freed block can be overwritten
// whole: a reply that read a freed chunk would then send these bytes, where
// a sanitizer is not there to see it.
const std::size_t SIZE_HEADER = 16;
const unsigned char FREED_BYTE = 0xDD;

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> mostHeld{0};

void hold(std::size_t size)
{
    const std::size_t now = held += size;
    std::size_t most = mostHeld.load();
    // A failed exchange reloads most, so the loop ends once this total is stored or another thread
    // has recorded one at least as high.
    while (now > most && !mostHeld.compare_exchange_weak(most, now)) {}
}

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

std::size_t bytesHeld()
{
    return held;
}

std::size_t mostBytesHeld()
{
    return mostHeld;
}

void resetMostBytesHeld()
{
    mostHeld = held.load();
}

void* allocateBytes(std::size_t size)
{
    ++allocations;
    if (plannedAction != nullptr && size >= actionThreshold) {
        void (*const action)() = plannedAction;
        // Cleared before the call, so the action can allocate without running itself again.
        plannedAction = nullptr;
        action();
    }
    // With 2 planned, the first request leaves 1 and goes on; the second reaches 0 and fails, and
    // 0 then means no plan.
    if (allocationsBeforeFailure != 0 && --allocationsBeforeFailure == 0) {
        allocationFailed = true;
        return nullptr;
    }
    // Without this, adding the header could wrap round to a tiny block.
    if (size > SIZE_MAX - SIZE_HEADER)
        return nullptr;
    auto* const block = static_cast<unsigned char*>(std::malloc(SIZE_HEADER + size));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    hold(size);
    return block + SIZE_HEADER;
}

void releaseBytes(void* bytes)
{
    if (bytes == nullptr)
        return;
    auto* const block = static_cast<unsigned char*>(bytes) - SIZE_HEADER;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    held -= size;
    std::memset(block, FREED_BYTE, SIZE_HEADER + size);
    std::free(block);
}
