#pragma once

// Drives the plugin's dialogs from outside, the way a person at the keyboard
// and mouse would: the messages posted here are the ones typing, Tab, Enter,
// Escape, a click and the close box produce. Every wait is bounded, so a
// dialog that misbehaves fails its test instead of hanging it.

#include "abi/PluginApi.h"

#include <windows.h>

#include <atomic>
#include <string>

// True when there is a display for windows; the dialog tests skip otherwise,
// giving this as the reason.
bool haveDisplay();
const char NO_DISPLAY_REASON[] =
    "no display for the dialogs: run under on_display of scripts/lib.sh, as README says";

// GetConfig running on a thread of its own, as the hub's window thread would
// run it, for a hidden window standing in for the hub's own; the test drives
// the dialog from its own thread.
class ConfigSession {
public:
    explicit ConfigSession(GetConfigFunction getConfig);
    // Closes whatever the session still shows and waits for its thread, so
    // that a failed test neither hangs nor leaves the module in use.
    ~ConfigSession();
    ConfigSession(const ConfigSession&) = delete;
    ConfigSession& operator=(const ConfigSession&) = delete;

    // The session's top-level window with this caption, once it has been
    // shown; null when none appears in time.
    HWND waitForWindow(const char* caption) const;
    // Whether the session shows a top-level window with this caption now.
    bool shows(const char* caption) const;
    // The control that has the keyboard focus in the session's thread.
    HWND focus() const;
    // Moves the focus to the dialog's control as Tab does; false when it
    // does not get there in time.
    bool focusOn(HWND dialog, int control) const;
    // Waits until the session's thread has handled every message posted to
    // the dialog so far, and whatever those posted in turn. False when the
    // dialog closed meanwhile.
    bool settle(HWND dialog) const;

    // The window passed to GetConfig; null until the session has made it.
    HWND owner() const { return owner_; }

    // Waits for GetConfig to return; false when it does not in time.
    bool finished();
    INT_PTR result() const { return result_; }

private:
    static DWORD WINAPI run(void* session);
    void closeEverything() const;

    GetConfigFunction getConfig_;
    std::atomic<HWND> owner_{nullptr};
    INT_PTR result_ = -2;
    DWORD threadId_ = 0;
    HANDLE thread_ = nullptr;
};

// The window's text, read through the window's own thread.
std::string windowText(HWND window);
// Waits until the window's text is exactly text.
bool waitForText(HWND window, const std::string& text);
// Waits until the window has been destroyed.
bool waitUntilClosed(HWND window);

// Moves to the dialog's control as Tab does, which selects an edit box's
// whole text, then types text over it; an empty text deletes it.
void typeInto(HWND dialog, int control, const std::string& text);
// A key pressed and released while window has the focus.
void pressKey(HWND window, WPARAM key);
// A mouse click on the dialog's button.
void clickButton(HWND dialog, int button);
// A click on the window's close box.
void pressCloseBox(HWND window);

// Opens the configuration dialog, types the size and leaves with OK, as an
// operator does; fails the test at the step that goes wrong.
void chooseSize(GetConfigFunction getConfig, const std::string& typed);

// What a message box shows: its text and the captions of its buttons.
struct MessageBoxView {
    std::string text;
    std::string buttons;  // captions of the visible buttons, joined by "|"
    bool hasIcon = false;
};
MessageBoxView readMessageBox(HWND box);
