// Loads and unloads a plugin DLL on cue, round after round, in a process of
// its own: several of them unload the same DLL file at the same moment.
//
//   unload_probe <dll> <events> <unload event> <rounds> [<capacity>]
//
// Each round waits for <events>-load, loads the DLL, sets the capacity in
// its configuration dialog as an operator does, if one is given, sets
// <events>-loaded, waits for <unload event> (manual-reset, shared by the
// probes), unloads the DLL and sets <events>-unloaded. The events are the
// caller's; the exit code tells how the rounds went.

#include "abi/PluginApi.h"
#include "ui/resource.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

enum ProbeResult {
    ALL_ROUNDS = 0,
    BAD_ARGUMENTS = 1,
    NO_EVENTS = 2,
    NOT_LOADED = 3,
    NO_CUE = 4,
    NOT_SET = 5
};

const DWORD CUE_TIMEOUT_MS = 60000;
const DWORD POLL_MS = 10;

HANDLE openEvent(const std::string& name)
{
    return OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name.c_str());
}

bool cued(HANDLE event)
{
    return WaitForSingleObject(event, CUE_TIMEOUT_MS) == WAIT_OBJECT_0;
}

DWORD WINAPI showConfigDialog(void* getConfig)
{
    return static_cast<DWORD>(reinterpret_cast<GetConfigFunction>(getConfig)(nullptr));
}

// The dialog is shown once it has taken the capacity in force.
BOOL CALLBACK takeShown(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Types the capacity into the dialog and presses OK; false when the dialog
// did not come or did not close.
bool setInTheDialog(HMODULE module, const char* capacity)
{
    void* const getConfig = reinterpret_cast<void*>(GetProcAddress(module, "GetConfig"));
    DWORD threadId = 0;
    const HANDLE thread = getConfig == nullptr
                              ? nullptr
                              : CreateThread(nullptr, 0, showConfigDialog, getConfig, 0, &threadId);
    if (thread == nullptr)
        return false;
    HWND dialog = nullptr;
    for (DWORD waited = 0; dialog == nullptr && waited < CUE_TIMEOUT_MS; waited += POLL_MS) {
        EnumThreadWindows(threadId, takeShown, reinterpret_cast<LPARAM>(&dialog));
        if (dialog == nullptr && WaitForSingleObject(thread, POLL_MS) == WAIT_OBJECT_0)
            break;
    }
    if (dialog != nullptr) {
        SetDlgItemTextA(dialog, IDC_TEXT, capacity);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
    const bool closed = WaitForSingleObject(thread, CUE_TIMEOUT_MS) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return dialog != nullptr && closed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6)
        return BAD_ARGUMENTS;
    const std::string events = argv[2];
    const char* const capacity = argc == 6 ? argv[5] : nullptr;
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
        if (capacity != nullptr && !setInTheDialog(module, capacity))
            return NOT_SET;
        SetEvent(loaded);
        if (!cued(unload))
            return NO_CUE;
        FreeLibrary(module);
        SetEvent(unloaded);
    }
    return ALL_ROUNDS;
}
