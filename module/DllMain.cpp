#include "ProcessState.h"
#include "ProductTexts.h"
#include "Settings.h"

#include <windows.h>

namespace {

// On Windows XP and Server 2003 the high bit has the lock's event made now,
// so that no later EnterCriticalSection can fail for want of memory; later
// Windows ignore it.
const DWORD PREALLOCATE_EVENT = 0x80000000;

// Settings that cannot be read leave the default, and the mutex is taken all
// the same: a skipped mutex step would let a second copy start as a first.
bool attachProcess(HINSTANCE instance)
{
    ProcessState& state = processState;
    state.moduleInstance = instance;
    state.attached =
        InitializeCriticalSectionAndSpinCount(&state.historyLock, PREALLOCATE_EVENT) != FALSE;
    if (!state.attached)
        return false;
    loadSettings();
    SetLastError(0);
    state.instanceMutex = CreateMutexA(nullptr, TRUE, HISTORY_INSTANCE_MUTEX);
    state.alreadyLoaded = state.instanceMutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return true;
}

// Only an attach that got as far as the lock is undone: the loader calls the
// detach of a refused attach too, and that one must leave the settings file
// alone. The mutex is not released: closing its handle ends the hold. When
// the whole process is ending, the stored lines and the kept reply go with
// its memory: freeing them one by one would only make the exit wait, under
// the loader lock.
void detachProcess(bool processEnding)
{
    ProcessState& state = processState;
    if (!state.attached)
        return;
    state.attached = false;
    DeleteCriticalSection(&state.historyLock);
    saveSettings();
    if (state.instanceMutex != nullptr)
        CloseHandle(state.instanceMutex);
    if (processEnding)
        return;
    clearHistory(EntryPointBuffer{});
    releaseKeptReply(state.keptReply);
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
