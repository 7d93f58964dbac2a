// Shows the dialogs of a fresh copy of the built history.dll for
// scripts/screenshots.sh, and says where each is on the screen: first
// "config LEFT TOP WIDTH HEIGHT", then, after a line on standard input,
// "about ..." for the About dialog opened from it; the next line closes both.

#include "testkit/ExpectedTexts.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PluginFixture.h"
#include "ui/resource.h"

#include <iostream>
#include <string>

namespace {

// Waits until the window has painted itself, then reports where it is.
void report(const char* name, HWND window)
{
    UpdateWindow(window);
    Sleep(500);
    RECT frame = {};
    GetWindowRect(window, &frame);
    std::cout << name << ' ' << frame.left << ' ' << frame.top << ' ' << frame.right - frame.left
              << ' ' << frame.bottom - frame.top << std::endl;
}

bool nextLine()
{
    std::string line;
    return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace

int main()
{
    TemporaryFolder folder;
    const std::string copy = folder.file("history.dll");
    PluginLibrary plugin;
    if (!copyBuiltDll(copy) || !loadPluginLibrary(copy, plugin) || plugin.getConfig == nullptr) {
        std::cerr << "cannot load " << copy << '\n';
        return 1;
    }
    int status = 1;
    {
        ConfigSession session(plugin.getConfig);
        const HWND config = session.waitForWindow(CONFIG_CAPTION);
        if (config != nullptr) {
            report("config", config);
            if (nextLine()) {
                clickButton(config, IDC_ABOUT);
                const HWND about = session.waitForWindow(ABOUT_CAPTION);
                if (about != nullptr) {
                    report("about", about);
                    nextLine();
                    clickButton(about, IDOK);
                    waitUntilClosed(about);
                    status = 0;
                }
            }
            clickButton(config, IDCANCEL);
        }
        session.finished();
    }
    unloadPluginLibrary(plugin);
    return status;
}
