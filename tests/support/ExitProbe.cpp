// Stores chat lines in a plugin DLL, in a process of its own, and then either
// unloads the DLL or ends the process with it still loaded, counting the
// blocks the DLL frees on the way out:
//
//   exit_probe <dll> <lines> unload|exit <count file>
//
// Each free the DLL makes after the cue adds one byte to the count file. The
// exit code says whether the probe got that far.

#include "ModuleImports.h"

#include "abi/PluginApi.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum ProbeResult { BAD_ARGUMENTS = 1, NOT_LOADED = 2, NO_COUNT_FILE = 3, NOT_SWAPPED = 4 };

HANDLE countFile = INVALID_HANDLE_VALUE;
void(__cdecl* realFree)(void*) = nullptr;

void __cdecl countingFree(void* block)
{
    DWORD written = 0;
    WriteFile(countFile, "f", 1, &written, nullptr);
    realFree(block);
}

void sayLines(OnPublicMessageFunction onPublicMessage, int lines)
{
    const char message[] = "<probe> a line to keep|";
    for (int i = 0; i < lines; ++i)
        onPublicMessage(nullptr, message, static_cast<std::int32_t>(std::strlen(message)));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return BAD_ARGUMENTS;
    const HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr)
        return NOT_LOADED;
    const auto onPublicMessage = reinterpret_cast<OnPublicMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "onPublicMessage")));
    if (onPublicMessage == nullptr)
        return NOT_LOADED;
    sayLines(onPublicMessage, std::atoi(argv[2]));

    countFile = CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (countFile == INVALID_HANDLE_VALUE)
        return NO_COUNT_FILE;
    realFree = reinterpret_cast<void(__cdecl*)(void*)>(
        swapImport(module, "msvcrt.dll", "free", reinterpret_cast<void*>(countingFree)));
    if (realFree == nullptr)
        return NOT_SWAPPED;
    if (std::strcmp(argv[3], "exit") == 0)
        ExitProcess(0);
    FreeLibrary(module);
    return 0;
}
