#include "MemoryExhaustion.h"

#include <windows.h>

#include <cstdlib>

namespace {

// Blocks of halving sizes down to one byte, for as long as the heap gives
// them and there is room to keep them.
template <typename Allocate>
void drain(std::vector<void*>& blocks, Allocate allocate)
{
    for (std::size_t size = std::size_t{1} << 20; size >= 1; size /= 2) {
        while (blocks.size() < blocks.capacity()) {
            void* block = allocate(size);
            if (block == nullptr)
                break;
            blocks.push_back(block);
        }
    }
}

void* fromProcessHeap(std::size_t size)
{
    return HeapAlloc(GetProcessHeap(), 0, size);
}

}  // namespace

MemoryExhaustion::MemoryExhaustion()
{
    regions_.reserve(4096);
    runtimeBlocks_.reserve(65536);
    processBlocks_.reserve(65536);
    for (SIZE_T size = SIZE_T{1} << 30; size >= 64 * 1024; size /= 2) {
        while (regions_.size() < regions_.capacity()) {
            void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
            if (region == nullptr)
                break;
            regions_.push_back(region);
        }
    }
    drain(runtimeBlocks_, std::malloc);
    drain(processBlocks_, fromProcessHeap);
}

MemoryExhaustion::~MemoryExhaustion()
{
    for (void* block : processBlocks_)
        HeapFree(GetProcessHeap(), 0, block);
    for (void* block : runtimeBlocks_)
        std::free(block);
    for (void* region : regions_)
        VirtualFree(region, 0, MEM_RELEASE);
}

bool MemoryExhaustion::complete()
{
    // Called through a volatile pointer: a compiler may otherwise take the
    // malloc and free below for a pair it can leave out, and answer that
    // the byte was there.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void* runtimeByte = allocate(1);
    void* processByte = fromProcessHeap(1);
    if (runtimeByte == nullptr && processByte == nullptr)
        return true;
    std::free(runtimeByte);
    if (processByte != nullptr)
        HeapFree(GetProcessHeap(), 0, processByte);
    return false;
}
