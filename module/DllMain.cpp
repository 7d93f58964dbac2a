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

// The mutex is not released: closing its handle ends the hold. When the
// whole process is ending, the stored lines go with its memory: freeing them
// one by one would only make the exit wait, under the loader lock.
void detachProcess(bool processEnding)
{
    if (!attached)
        return;
    attached = false;
    DeleteCriticalSection(&historyLock);
    saveSettings();
    if (instanceMutex != nullptr)
        CloseHandle(instanceMutex);
    if (!processEnding)
        clearHistory(historyBuffer);
}

}  // namespace

// The module's entry point itself: no toolchain start-up code runs before or
// after it, and nothing in the module needs any. The loader lock is held
// here: only the lifecycle itself. The one failure reported to the loader is
// a lock that could not be set up, without which no entry point could run.
// A non-null reserved argument at detach means the process is ending.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        return attachProcess(instance) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH)
        detachProcess(reserved != nullptr);
    return TRUE;
}
