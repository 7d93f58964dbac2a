#pragma once

#include <vector>

// Takes all the address space the process has left, then every block the C
// runtime's heap and the process heap still hold, so that every allocation
// fails; gives all of it back when it goes. Allocates nothing itself once it
// has started taking.
class MemoryExhaustion {
public:
    MemoryExhaustion();
    ~MemoryExhaustion();
    MemoryExhaustion(const MemoryExhaustion&) = delete;
    MemoryExhaustion& operator=(const MemoryExhaustion&) = delete;

    // Whether not even one byte can be had from either heap: false when the
    // limits on regions or blocks kept some memory out of reach.
    static bool complete();

private:
    std::vector<void*> regions_;
    std::vector<void*> runtimeBlocks_;
    std::vector<void*> processBlocks_;
};
