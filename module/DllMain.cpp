#include "ProcessState.h"
#include "Settings.h"

#include <windows.h>

namespace {

const char INSTANCE_MUTEX_NAME[] = "TivoraVivuvozIzuzOr";

void attachProcess(HINSTANCE instance)
{
    moduleInstance = instance;
    InitializeCriticalSection(&historyLock);
    loadSettings();
    SetLastError(0);
    instanceMutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
    alreadyLoaded = instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

// The mutex is not released: closing its handle ends the hold.
void detachProcess()
{
    DeleteCriticalSection(&historyLock);
    saveSettings();
    if (instanceMutex != nullptr)
        CloseHandle(instanceMutex);
}

}  // namespace

// The loader lock is held here: only the lifecycle itself, and never a
// failure reported to the loader.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        attachProcess(instance);
    else if (reason == DLL_PROCESS_DETACH)
        detachProcess();
    return TRUE;
}
