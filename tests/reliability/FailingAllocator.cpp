#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

thread_local unsigned long allocationsBeforeFailure = 0;  // 0: none planned
thread_local bool allocationFailed = false;
thread_local std::size_t actionThreshold = 0;
thread_local void (*plannedAction)() = nullptr;

void* allocate(std::size_t size) noexcept
{
    if (plannedAction != nullptr && size >= actionThreshold) {
        void (*const action)() = plannedAction;
        plannedAction = nullptr;
        action();
    }
    if (allocationsBeforeFailure != 0 && --allocationsBeforeFailure == 0) {
        allocationFailed = true;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size)
{
    void* block = allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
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

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
