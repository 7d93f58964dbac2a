#pragma once

#include <cstddef>

// The process's committed private memory, the whole user address space
// walked region by region. The heap maps a block of a megabyte or more for
// it alone and gives it back as it is freed, so that such a block shows here
// from allocation to release.
std::size_t committedPrivateBytes();
