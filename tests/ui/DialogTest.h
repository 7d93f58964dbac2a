#pragma once

#include "testkit/ExpectedTexts.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/PluginFixture.h"

#include <string>
#include <vector>

// A started copy of the plugin whose dialogs the test opens for real; the
// outcome is read back through the history reply, as a chat user sees it.
class DialogTest : public PluginTest {
public:
    // Set once a test is skipped because there is no display to open it on.
    static bool skippedForWantOfDisplay;

protected:
    void SetUp() override;

    // Unloads, leaves the settings file holding text, loads and starts again.
    void restartWithSettings(const std::string& text);

    // Says "<n> first" .. "<n> last" in main chat.
    void sayNumbered(int first, int last);
    // The stored lines of the history reply, without their stamps.
    std::vector<std::string> storedLines();
    // Says capacity + 1 lines and checks that exactly the newest capacity of
    // them are kept.
    void expectCapacity(int capacity);
};
