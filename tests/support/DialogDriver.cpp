/*
 * Runs GetConfig on a second thread and drives its dialog from the test's thread, through posted
 * messages and polled window state. ConfigSession owns that thread and finds its windows by thread
 * id, so it sees a message box as readily as the dialog itself. The input helpers only post and
 * return before the dialog has acted, so a test waits with waitForText, settle, waitUntilClosed or
 * finished before it checks an outcome. Text and icons are read by messages sent with a timeout,
 * so a hung dialog cannot block the test.
 */
#include "DialogDriver.h"

#include "testkit/ExpectedTexts.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Long enough for a cold Wine on a loaded machine to show its first window,
// and short enough that a dialog that never comes fails its test before
// CTest's timeout does. Every wait ends as soon as what it waits for has
// happened, so only a fault costs it.
const std::chrono::seconds PATIENCE{20};
// Bounds each sent message and each marker wait. waitFor looks at its deadline only between tries,
// so a hung window can stretch a wait past PATIENCE by these timeouts.
const DWORD MESSAGE_TIMEOUT_MS = 2000;

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!condition()) {
        // Checked after the condition, which therefore runs at least once and still counts when it
        // comes true on a late try.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

BOOL CALLBACK collectWindow(HWND window, LPARAM found)
{
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    // TRUE keeps the enumeration going; FALSE would end it at the first window.
    return TRUE;
}

std::vector<HWND> topLevelWindows(DWORD threadId)
{
    std::vector<HWND> windows;
    EnumThreadWindows(threadId, collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> childWindows(HWND parent)
{
    std::vector<HWND> windows;
    EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HWND findShown(DWORD threadId, const char* caption)
{
    for (HWND window : topLevelWindows(threadId)) {
        // Visibility comes first, so hidden windows, such as the session's owner window, are not
        // sent a message for their text.
        if (IsWindowVisible(window) && windowText(window) == caption)
            return window;
    }
    return nullptr;
}

// Some platforms keep an empty icon control in a message box without one.
HICON shownIcon(HWND control)
{
    // Stays 0 when the send times out, which then reads as no icon.
    DWORD_PTR icon = 0;
    SendMessageTimeoutA(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, MESSAGE_TIMEOUT_MS, &icon);
    return reinterpret_cast<HICON>(icon);
}

// The scan code and repeat count a keyboard reports with a key message.
LPARAM keyData(WPARAM key, bool release)
{
    const LPARAM scanCode =
        static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
    // Repeat count 1 in the low word, scan code from bit 16; a release also sets bits 30 and 31.
    // Enter, scan code 0x1C, gives 0x001C0001 pressed and 0xC01C0001 released.
    LPARAM data = 1 | (scanCode << 16);
    if (release)
        data |= static_cast<LPARAM>(3u << 30);
    return data;
}

// Marks a point in the dialog thread's queue: a hook on that thread sees the
// marker come out of the queue after everything posted before it.
const LPARAM MARKER = 0x5e771e;
// A hook procedure gets no context argument, so settle and watchQueue share this global. Only one
// settle may run at a time.
HANDLE markerSeen = nullptr;

LRESULT CALLBACK watchQueue(int code, WPARAM removal, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // The hook also runs for a peek that leaves the message queued; without the PM_REMOVE test the
    // marker would be reported too early.
    if (code == HC_ACTION && removal == PM_REMOVE && message->message == WM_NULL &&
        message->lParam == MARKER)
        SetEvent(markerSeen);
    return CallNextHookEx(nullptr, code, removal, lParam);
}

}  // namespace

bool haveDisplay()
{
    char display[256] = {};
    return GetEnvironmentVariableA("DISPLAY", display, sizeof display) > 0;
}

ConfigSession::ConfigSession(GetConfigFunction getConfig) : getConfig_(getConfig)
{
    // The new thread may run before thread_ is assigned, so run uses neither thread_ nor
    // threadId_.
    thread_ = CreateThread(nullptr, 0, run, this, 0, &threadId_);
}

ConfigSession::~ConfigSession()
{
    if (thread_ == nullptr)
        return;
    if (WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "the dialog was still open at the end of the test";
        closeEverything();
    }
    CloseHandle(thread_);
}

DWORD WINAPI ConfigSession::run(void* session)
{
    ConfigSession* self = static_cast<ConfigSession*>(session);
    const HWND hub = CreateWindowExA(0, "STATIC", "hub", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr, nullptr);
    // Published before GetConfig blocks, so the test can read it while the dialog is open. result_
    // is a plain field: read it only once the thread has ended.
    self->owner_ = hub;
    self->result_ = self->getConfig_(hub);
    DestroyWindow(hub);
    return 0;
}

void ConfigSession::closeEverything() const
{
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (WaitForSingleObject(thread_, 100) == WAIT_TIMEOUT) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Only so that the process can end; the module stays loaded.
            ADD_FAILURE() << "the dialog would not close";
            TerminateThread(thread_, 1);
            return;
        }
        // Listed afresh each round, since closing one window may uncover or open another.
        for (HWND window : topLevelWindows(threadId_))
            PostMessageA(window, WM_CLOSE, 0, 0);
    }
}

HWND ConfigSession::waitForWindow(const char* caption) const
{
    HWND found = nullptr;
    bool ended = false;
    // Also stops when the thread ends, so a GetConfig that returns early fails at once instead of
    // after the full wait.
    waitFor([&] {
        found = findShown(threadId_, caption);
        ended = WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
        return found != nullptr || ended;
    });
    if (found == nullptr && ended)
        ADD_FAILURE() << "GetConfig answered " << result_ << " before \"" << caption
                      << "\" was shown";
    return found;
}

bool ConfigSession::shows(const char* caption) const
{
    return findShown(threadId_, caption) != nullptr;
}

HWND ConfigSession::focus() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(threadId_, &info) ? info.hwndFocus : nullptr;
}

bool ConfigSession::focusOn(HWND dialog, int control) const
{
    const HWND target = GetDlgItem(dialog, control);
    // TRUE says that the first parameter is a control's handle. The dialog moves the focus on its
    // own thread.
    PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    return waitFor([&] { return focus() == target; });
}

bool ConfigSession::settle(HWND dialog) const
{
    // Auto-reset, so the second round waits for its own marker. Made before the hook that signals
    // it.
    markerSeen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, watchQueue, nullptr, threadId_);
    EXPECT_NE(hook, nullptr);
    // Twice: messages posted while the first marker waited in the queue come
    // out before the second.
    bool open = hook != nullptr;
    for (int round = 0; round < 2 && open; ++round) {
        open = PostMessageA(dialog, WM_NULL, 0, MARKER) &&
               WaitForSingleObject(markerSeen, MESSAGE_TIMEOUT_MS) == WAIT_OBJECT_0;
    }
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    CloseHandle(markerSeen);
    markerSeen = nullptr;
    return open && IsWindow(dialog);
}

bool ConfigSession::finished()
{
    return WaitForSingleObject(
               thread_,
               static_cast<DWORD>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(PATIENCE).count())) ==
           WAIT_OBJECT_0;
}

std::string windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, MESSAGE_TIMEOUT_MS,
                             &length))
        return {};
    // WM_GETTEXT counts the terminator in the size it is given but not in its answer: "OK" needs 3
    // bytes and reports 2, to which the text is then cut.
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, MESSAGE_TIMEOUT_MS, &copied))
        return {};
    text.resize(copied);
    return text;
}

bool waitForText(HWND window, const std::string& text)
{
    return waitFor([&] { return windowText(window) == text; });
}

bool waitUntilClosed(HWND window)
{
    return waitFor([&] { return !IsWindow(window); });
}

void typeInto(HWND dialog, int control, const std::string& text)
{
    const HWND edit = GetDlgItem(dialog, control);
    PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    // Deletes the text selected by the focus change, which is how an empty text clears the box.
    // All of it goes through one thread's queue, so the order holds.
    PostMessageA(edit, WM_CHAR, '\b', keyData(VK_BACK, false));
    for (const char c : text)
        PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void pressKey(HWND window, WPARAM key)
{
    // Posted, not sent, so that the key passes through the dialog's message loop, where Tab, Enter
    // and Escape are acted on.
    PostMessageA(window, WM_KEYDOWN, key, keyData(key, false));
    PostMessageA(window, WM_KEYUP, key, keyData(key, true));
}

void clickButton(HWND dialog, int button)
{
    // Sending would block the test for as long as the click's handler runs, for instance while it
    // shows a message box.
    PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
}

void pressCloseBox(HWND window)
{
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void chooseSize(GetConfigFunction getConfig, const std::string& typed)
{
    // A failed ASSERT below returns at once; the destructor then closes the dialog.
    ConfigSession session(getConfig);
    const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, IDC_TEXT, typed);
    ASSERT_TRUE(waitForText(GetDlgItem(dialog, IDC_TEXT), typed));
    clickButton(dialog, IDOK);
    ASSERT_TRUE(session.finished());
}

MessageBoxView readMessageBox(HWND box)
{
    MessageBoxView view;
    for (HWND child : childWindows(box)) {
        if (!IsWindowVisible(child))
            continue;
        const std::string kind = className(child);
        const LONG style = GetWindowLongA(child, GWL_STYLE);
        if (kind == "Button") {
            view.buttons += (view.buttons.empty() ? "" : "|") + windowText(child);
        } else if (kind == "Static") {
            // The type is only the low bits of the style; other flags would defeat a plain
            // comparison.
            if ((style & SS_TYPEMASK) == SS_ICON)
                view.hasIcon = view.hasIcon || shownIcon(child) != nullptr;
            else
                view.text += windowText(child);
        }
    }
    return view;
}
