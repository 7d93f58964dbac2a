#pragma once

#include <windows.h>

// Dialog 102: title, version and licence notice. Escape leaves it open.
INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows dialog 102 modally, owned by the given window.
void showAboutDialog(HWND owner);
