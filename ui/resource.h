#pragma once

// Shared by the resource script and the dialog procedures.

#define IDD_CONFIG 101
#define IDD_ABOUT 102

#define IDC_ABOUT 1001
// The edit box of either dialog: the capacity, or the About text.
#define IDC_TEXT 1003

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
