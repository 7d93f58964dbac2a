#pragma once

#include <cstddef>
#include <memory>

// Every block the module's own code allocates comes from this pair: malloc
// and free, unless a test program that fails allocations on purpose defines
// both itself (the library's definitions are then never linked in). A
// failed allocation answers null; nothing is ever thrown.
void* allocateBytes(std::size_t size);
void releaseBytes(void* block);

struct ReleaseBytes {
    void operator()(void* block) const { releaseBytes(block); }
};

// A block of bytes with one owner.
using ByteBlock = std::unique_ptr<char, ReleaseBytes>;
