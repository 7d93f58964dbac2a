#include "AboutDialog.h"

#include "resource.h"

#include "module/ProcessState.h"

#include "ProductTexts.h"

namespace {

const char ABOUT_TEXT[] = HISTORY_ABOUT_TEXT;

// A multi-line edit box takes every key, and on Escape posts WM_CLOSE to its
// dialog, which would close this one. Left to the dialog manager, Escape
// becomes the Cancel command that the dialog ignores, wherever the focus is.
LRESULT CALLBACK aboutTextProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
    LRESULT result = CallWindowProcA(editProc, edit, message, wParam, lParam);
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (message == WM_GETDLGCODE && key != nullptr && key->message == WM_KEYDOWN &&
        key->wParam == VK_ESCAPE)
        result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    return result;
}

void leaveEscapeToTheDialog(HWND edit)
{
    SetWindowLongPtrA(edit, GWLP_USERDATA, GetWindowLongPtrA(edit, GWLP_WNDPROC));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(aboutTextProc));
}

}  // namespace

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_TEXT, ABOUT_TEXT);
        leaveEscapeToTheDialog(GetDlgItem(dialog, IDC_TEXT));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        // Only OK: the Cancel that Escape sends keeps the dialog open.
        if (wParam == IDOK) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void showAboutDialog(HWND owner)
{
    DialogBoxParamA(processState.moduleInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner,
                    aboutDialogProc, 0);
}
