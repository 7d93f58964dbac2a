#pragma once

#include <windows.h>

// Dialog 101: shows the capacity and applies a valid new one at once.
INT_PTR CALLBACK configDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
