// Loads and unloads a plugin DLL on cue, round after round, in a process of
// its own: two of them unload the same DLL file at the same moment.
//
//   unload_probe <dll> <events> <unload event> <rounds>
//
// Each round waits for <events>-load, loads the DLL, sets <events>-loaded,
// waits for <unload event> (manual-reset, shared by the probes), unloads the
// DLL and sets <events>-unloaded. The events are the caller's; the exit code
// tells how the rounds went.

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

enum ProbeResult { ALL_ROUNDS = 0, BAD_ARGUMENTS = 1, NO_EVENTS = 2, NOT_LOADED = 3, NO_CUE = 4 };

const DWORD CUE_TIMEOUT_MS = 60000;

HANDLE openEvent(const std::string& name)
{
    return OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str());
}

bool cued(HANDLE event)
{
    return WaitForSingleObject(event, CUE_TIMEOUT_MS) == WAIT_OBJECT_0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return BAD_ARGUMENTS;
    const std::string events = argv[2];
    const HANDLE load = openEvent(events + "-load");
    const HANDLE loaded = openEvent(events + "-loaded");
    const HANDLE unload = openEvent(argv[3]);
    const HANDLE unloaded = openEvent(events + "-unloaded");
    if (!load || !loaded || !unload || !unloaded)
        return NO_EVENTS;
    for (int round = std::atoi(argv[4]); round > 0; --round) {
        if (!cued(load))
            return NO_CUE;
        const HMODULE module = LoadLibraryA(argv[1]);
        if (module == nullptr)
            return NOT_LOADED;
        SetEvent(loaded);
        if (!cued(unload))
            return NO_CUE;
        FreeLibrary(module);
        SetEvent(unloaded);
    }
    return ALL_ROUNDS;
}
