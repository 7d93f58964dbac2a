/*
 * Forwards to malloc and free, so releasing a null block does nothing.
 */
#include "Allocation.h"

#include <cstdlib>

void* allocateBytes(std::size_t size)
{
    return std::malloc(size);
}

void releaseBytes(void* block)
{
    std::free(block);
}
