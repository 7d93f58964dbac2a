/*
 * Redirects one imported function of a loaded module by walking the module's PE headers in memory
 * to the matching address table entry and overwriting it. The search yields the entry's address
 * rather than its value, which lets the swap both read the old pointer and write the new one.
 */
#include "ImportSlot.h"

#include <cstring>

namespace {

template <typename T>
const T* at(HMODULE module, DWORD offset)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + offset);
}

// The address table entry, or null.
void** findImport(HMODULE module, const char* dll, const char* function)
{
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return nullptr;
    for (auto* entry = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(at<char>(module, entry->Name), dll) != 0)
            continue;
        // Two parallel tables: this one still has the names, while the loader has overwritten the
        // other with addresses, so both must advance together.
        const auto* names = at<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
        auto* slots = const_cast<IMAGE_THUNK_DATA*>(at<IMAGE_THUNK_DATA>(module, entry->FirstThunk));
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal holds a number where the others hold the offset of a name, so
            // it must not be followed as one.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = at<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

}  // namespace

void* swapImport(HMODULE module, const char* dll, const char* function, void* replacement)
{
    void** const slot = findImport(module, dll, function);
    DWORD protection = 0;
    // The entry may lie in a read-only page, where writing without this would fault.
    if (slot == nullptr || !VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection))
        return nullptr;
    void* const previous = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return previous;
}
