/*
 * Adds up committed private regions, stepping from each region's end until VirtualQuery fails or
 * the address wraps.
 */
#include "CommittedMemory.h"

#include <windows.h>

#include <cstdint>

std::size_t committedPrivateBytes()
{
    std::size_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (std::uintptr_t at = 0; VirtualQuery(reinterpret_cast<const void*>(at), &region,
                                             sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += region.RegionSize;
        const std::uintptr_t next =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        // A region ending at the top of the address space wraps next to 0, which would restart the
        // walk.
        if (next <= at)
            break;
        at = next;
    }
    return bytes;
}
