#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One function a loaded module imports, as its import tables name it.
struct ModuleImport {
    std::string dll;
    std::string function;  // "#" and the ordinal for an import by number
    void** slot;  // its entry in the module's import address table
};

// Read from the lookup tables, which the loader leaves as the linker wrote
// them.
std::vector<ModuleImport> importsOf(HMODULE module);

// Puts replacement into module's import address table entry for function
// of dll (matched without regard to case) and answers what was there, so
// that a second call puts it back; null when the module imports no such
// function by name. Calls that the module makes through its imports then
// reach the replacement.
void* swapImport(HMODULE module, const char* dll, const char* function, void* replacement);
