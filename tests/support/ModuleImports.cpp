/*
 * Lists what a loaded module imports by reading its PE headers in memory, and replaces one of
 * those imports on request. The swap searches that same list, then writes through the slot pointer
 * that the matching record carries. Names in the records are copies, but slots point into the
 * module itself and are good only while it stays loaded.
 */
#include "ModuleImports.h"

namespace {

template <typename T>
const T* at(HMODULE module, DWORD offset)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + offset);
}

std::string importedName(HMODULE module, const IMAGE_THUNK_DATA& lookup)
{
    // The top bit marks an import by number, which has no name to read; ordinal 17 becomes "#17".
    if (IMAGE_SNAP_BY_ORDINAL(lookup.u1.Ordinal))
        return "#" + std::to_string(IMAGE_ORDINAL(lookup.u1.Ordinal));
    return reinterpret_cast<const char*>(
        at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(lookup.u1.AddressOfData))->Name);
}

}  // namespace

std::vector<ModuleImport> importsOf(HMODULE module)
{
    std::vector<ModuleImport> found;
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return found;
    for (auto* dll = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); dll->Name != 0;
         ++dll) {
        const auto* lookup = at<IMAGE_THUNK_DATA>(module, dll->OriginalFirstThunk);
        auto* slot = const_cast<IMAGE_THUNK_DATA*>(at<IMAGE_THUNK_DATA>(module, dll->FirstThunk));
        // Entry n of the lookup table names the function whose address is in entry n of the
        // address table, so the two pointers move in step. A zero entry ends the list.
        for (; lookup->u1.AddressOfData != 0; ++lookup, ++slot)
            found.push_back({at<char>(module, dll->Name), importedName(module, *lookup),
                             reinterpret_cast<void**>(&slot->u1.Function)});
    }
    return found;
}

void* swapImport(HMODULE module, const char* dll, const char* function, void* replacement)
{
    for (const ModuleImport& import : importsOf(module)) {
        if (lstrcmpiA(import.dll.c_str(), dll) != 0 || import.function != function)
            continue;
        DWORD protection = 0;
        if (!VirtualProtect(import.slot, sizeof *import.slot, PAGE_READWRITE, &protection))
            return nullptr;
        // Read before the overwrite, since this is the caller's only way to restore the import.
        void* const previous = *import.slot;
        *import.slot = replacement;
        // Puts the page's former protection back; the call needs somewhere to store the one it
        // replaces, so the same variable serves for both.
        VirtualProtect(import.slot, sizeof *import.slot, protection, &protection);
        return previous;
    }
    return nullptr;
}
