#include "AboutDialog.h"

#include "resource.h"

#include "module/ProcessState.h"

#include "Version.h"

namespace {

// Broken into lines that fit the edit box, which neither wraps them nor
// shows a scroll bar; the arrow keys reach the lines below.
const char ABOUT_TEXT[] =
    "history plugin for Tivora, version " HISTORY_VERSION "\r\n"
    "Keeps the newest main chat lines with the time they were said\r\n"
    "and sends them privately to any user who types !history.\r\n"
    "\r\n"
    HISTORY_COPYRIGHT "\r\n"
    "\r\n"
    "Permission is hereby granted, free of charge, to any person\r\n"
    "obtaining a copy of this software and associated documentation\r\n"
    "files (the \"Software\"), to deal in the Software without\r\n"
    "restriction, including without limitation the rights to use,\r\n"
    "copy, modify, merge, publish, distribute, sublicense, and/or\r\n"
    "sell copies of the Software, and to permit persons to whom the\r\n"
    "Software is furnished to do so, subject to the following\r\n"
    "conditions:\r\n"
    "\r\n"
    "The above copyright notice and this permission notice shall be\r\n"
    "included in all copies or substantial portions of the\r\n"
    "Software.\r\n"
    "\r\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY\r\n"
    "KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE\r\n"
    "WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR\r\n"
    "PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS\r\n"
    "OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR\r\n"
    "OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR\r\n"
    "OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE\r\n"
    "SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.";

// A multi-line edit box takes every key, and on Escape posts WM_CLOSE to its
// dialog, which would close this one. Left to the dialog manager, Escape
// becomes the Cancel command that the dialog ignores, wherever the focus is.
LRESULT CALLBACK aboutTextProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC editProc =
        reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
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
    DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(IDD_ABOUT), owner, aboutDialogProc, 0);
}
