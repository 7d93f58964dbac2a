#pragma once

// The handful of process-wide objects of the module, set up and torn down by
// its DLL entry point.

#include "history/HistoryBuffer.h"

#include <windows.h>

extern HINSTANCE moduleInstance;

// The one lock. It guards historyBuffer and capacityChosen and nothing else;
// every holder keeps it for a single buffer operation and never calls a host
// function under it.
extern CRITICAL_SECTION historyLock;
extern HistoryBuffer historyBuffer;
// Set when the operator sets the capacity during this run, which lets the
// save put it over a settings file that could not be read at load.
extern bool capacityChosen;

// Held from load to unload, so that a second copy can tell it is not first.
extern HANDLE instanceMutex;
// Set in a second copy of the module; makes its InitPlugin refuse.
extern bool alreadyLoaded;

// Holds historyLock for the guard's lifetime, and then frees what the buffer
// released under it: freeing a long line's chunk takes long.
class HistoryLockGuard {
public:
    HistoryLockGuard() { EnterCriticalSection(&historyLock); }
    ~HistoryLockGuard()
    {
        ChunkList released = takeReleased(historyBuffer);
        LeaveCriticalSection(&historyLock);
        releaseChunks(released);
    }
    HistoryLockGuard(const HistoryLockGuard&) = delete;
    HistoryLockGuard& operator=(const HistoryLockGuard&) = delete;
};
