#include "ProcessState.h"
#include "Settings.h"

#include <windows.h>

namespace {

const char INSTANCE_MUTEX_NAME[] = "TivoraVivuvozIzuzOr";

// Settings that cannot be read or written are left as they are, and the
// steps after them run all the same: a skipped mutex step would let a
// second copy start as a first, or keep every later copy refused.
void runSettingsStep(void (*step)())
{
    try {
        step();
    } catch (...) {
    }
}

void attachProcess(HINSTANCE instance)
{
    moduleInstance = instance;
    InitializeCriticalSection(&historyLock);
    runSettingsStep(loadSettings);
    SetLastError(0);
    instanceMutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
    alreadyLoaded = instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

// The mutex is not released: closing its handle ends the hold.
void detachProcess()
{
    DeleteCriticalSection(&historyLock);
    runSettingsStep(saveSettings);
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
