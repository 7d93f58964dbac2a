#include "ConfigDialog.h"

#include "AboutDialog.h"
#include "resource.h"

#include "history/Allocation.h"
#include "history/CapacityText.h"
#include "module/ProcessState.h"

#include <cstddef>
#include <cstdint>

namespace {

// The text typed, of any length, read as a capacity; 0 also when no block
// for the text can be had.
std::uint32_t typedCapacity(HWND dialog)
{
    const HWND control = GetDlgItem(dialog, IDC_TEXT);
    const int room = GetWindowTextLengthA(control) + 1;
    const ByteBlock text(static_cast<char*>(allocateBytes(static_cast<std::size_t>(room))));
    if (!text)
        return 0;
    const int length = GetWindowTextA(control, text.get(), room);
    return readTypedCapacity(text.get(), static_cast<std::size_t>(length));
}

void showCapacity(HWND dialog)
{
    std::uint32_t capacity = 0;
    {
        HistoryLockGuard lock;
        capacity = getCapacity(processState.historyBuffer);
    }
    SetDlgItemInt(dialog, IDC_TEXT, capacity, FALSE);
}

// The text is parsed here rather than by GetDlgItemInt, whose unsigned mode
// refuses "-5" on Windows but takes it as 4294967291 under Wine. The size is
// digits alone, with blanks around them at most, and none beyond 4294967295:
// "1,000" or "1e6" read as 1 would trim the history at once. Any white space
// counts as a blank, as in the settings file, and the text may be of any
// length.
void applyCapacity(HWND dialog)
{
    const std::uint32_t capacity = typedCapacity(dialog);
    if (capacity == 0) {
        MessageBoxA(dialog, "Invalid value entered!", "Error 40", MB_OK);
        return;
    }
    bool lowered = false;
    {
        HistoryLockGuard lock;
        lowered = capacity < getCapacity(processState.historyBuffer);
        processState.capacitySetByOperator |= capacity != getCapacity(processState.historyBuffer);
        setCapacity(processState.historyBuffer, capacity);
    }
    // Replies will be shorter: the kept block, sized for the longer ones,
    // goes.
    if (lowered)
        releaseKeptReply(processState.keptReply);
    EndDialog(dialog, 0);
}

// The command word is compared whole, so edit box notifications fall through.
INT_PTR handleCommand(HWND dialog, WPARAM command)
{
    switch (command) {
    case IDOK:
        applyCapacity(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_ABOUT:
        showAboutDialog(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK configDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showCapacity(dialog);
        return TRUE;
    case WM_COMMAND:
        return handleCommand(dialog, wParam);
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR showConfigDialog(HWND owner)
{
    return DialogBoxParamA(processState.moduleInstance, MAKEINTRESOURCEA(IDD_CONFIG), owner,
                           configDialogProc, 0);
}
