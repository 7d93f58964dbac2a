#pragma once

#include <windows.h>

// Dialog 101: shows the capacity and applies a valid new one at once.
INT_PTR CALLBACK configDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows dialog 101 modally, owned by the given window: 0 once it closed,
// -1 when it could not be created.
INT_PTR showConfigDialog(HWND owner);
