#pragma once

#include <windows.h>

// Puts replacement into module's import address table entry for function
// of dll (matched without regard to case) and answers what was there, so
// that a second call puts it back; null when the module imports no such
// function by name. Calls that the module makes through its imports then
// reach the replacement.
void* swapImport(HMODULE module, const char* dll, const char* function, void* replacement);
