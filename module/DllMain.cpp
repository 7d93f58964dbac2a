#include "ProcessState.h"
#include "Settings.h"

#include <windows.h>

namespace {

const char INSTANCE_MUTEX_NAME[] = "TivoraVivuvozIzuzOr";

// On Windows XP and Server 2003 the high bit has the lock's event made now,
// so that no later EnterCriticalSection can fail for want of memory; later
// Windows ignore it.
const DWORD PREALLOCATE_EVENT = 0x80000000;

// Whether the attach got as far as the lock. The loader calls the detach of
// a refused attach too, and that one must leave the settings file alone: a
// save would put the default over the operator's number.
bool attached = false;

// Settings that cannot be read leave the default, and the mutex is taken all
// the same: a skipped mutex step would let a second copy start as a first.
bool attachProcess(HINSTANCE instance)
{
    moduleInstance = instance;
    attached = InitializeCriticalSectionAndSpinCount(&historyLock, PREALLOCATE_EVENT) != FALSE;
    if (!attached)
        return false;
    loadSettings();
    SetLastError(0);
    instanceMutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
    alreadyLoaded = instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return true;
}

// The mutex is not released: closing its handle ends the hold. At process
// termination the process's memory goes with it, so the stored lines are
// freed only when the module alone is unloaded.
void detachProcess(bool unloading)
{
    if (!attached)
        return;
    attached = false;
    DeleteCriticalSection(&historyLock);
    saveSettings();
    if (unloading)
        clearHistory(historyBuffer);
    if (instanceMutex != nullptr)
        CloseHandle(instanceMutex);
}

}  // namespace

// The loader lock is held here: only the lifecycle itself. The one failure
// reported to the loader is a lock that could not be set up, without which
// no entry point could run.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        return attachProcess(instance) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH)
        detachProcess(reserved == nullptr);
    return TRUE;
}
