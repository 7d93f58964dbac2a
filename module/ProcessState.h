#pragma once

// Everything the module keeps for the life of the process, in one record:
// constant-initialised, so that it exists before the entry point first runs,
// and with no destructor, so that nothing of it runs at exit. The entry
// point sets it up and tears it down.

#include "history/HistoryBuffer.h"
#include "history/ReplyBlock.h"
#include "abi/PluginApi.h"

#include <windows.h>

#include <cstdint>

// What InitPlugin resolved and registered: the host's functions, and the
// identifier the host answered for the history command.
struct HostBindings : HostFunctions {
    std::int32_t historyCommandId = -1;
};

struct ProcessState {
    // The one lock. It guards historyBuffer and nothing else; every holder
    // keeps it for a single buffer operation and never calls a host function
    // under it.
    CRITICAL_SECTION historyLock = {};  // set up by the entry point
    HistoryBuffer historyBuffer;
    // Whether the load found a settings file without a valid number, whole
    // and readable, and that file as it was then: its time of last write and
    // its size tell it from one edited or saved since. The unload puts the
    // capacity in place of that file alone.
    bool settingsWithoutNumber = false;
    WIN32_FILE_ATTRIBUTE_DATA settingsFileAtLoad = {};
    // Set, under historyLock, by an OK in the dialog that changed the
    // capacity in force, even back to the one at load: the operator's
    // number, which the unload writes whatever the file holds by then.
    bool capacitySetByOperator = false;

    // The block kept for the next reply, with the count of replies running.
    KeptReply keptReply;

    HostBindings hostBindings;

    // The module's own handle: its path, and its dialog templates.
    HINSTANCE moduleInstance = nullptr;
    // Whether the attach got as far as the lock. The loader calls the detach
    // of a refused attach too, and that one must leave everything alone.
    bool attached = false;
    // Held from load to unload, so that a second copy can tell it is not
    // first.
    HANDLE instanceMutex = nullptr;
    // Set in a second copy of the module; makes its InitPlugin refuse.
    bool alreadyLoaded = false;
};

static_assert(std::is_trivially_destructible<ProcessState>::value,
              "the module's state must need no exit-time destructor");

extern ProcessState processState;

// Holds historyLock for the guard's lifetime, and then frees what the buffer
// released under it: freeing a long line's chunk takes long. The guard is
// the token the buffer's functions ask for.
class HistoryLockGuard : public LockedBuffer {
public:
    HistoryLockGuard();
    ~HistoryLockGuard();
    HistoryLockGuard(const HistoryLockGuard&) = delete;
    HistoryLockGuard& operator=(const HistoryLockGuard&) = delete;
};

// Runs one buffer operation under historyLock with the guard as its token,
// as the core's functions that take the lock's holder as underLock want it.
struct UnderHistoryLock {
    template <typename Operation>
    void operator()(Operation operation) const
    {
        HistoryLockGuard lock;
        operation(lock);
    }
};

// The buffer as the entry point reaches it, with no lock: the loader runs
// the entry point with no other thread in the module's code.
struct EntryPointBuffer : LockedBuffer {
    EntryPointBuffer() : LockedBuffer(processState.historyBuffer) {}
};
