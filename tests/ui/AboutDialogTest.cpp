/*
 * Opens the About dialog from a running configuration dialog and checks which ways of leaving
 * close it, and that edits to its text do not outlast it. SetUp opens the configuration dialog in
 * a ConfigSession, and openAbout presses the button in it. Each test ends with
 * expectConfigStillOpen, which cancels the configuration dialog and checks its result. The ways of
 * leaving share one parameterised test: its switch picks the input, and the closes flag picks the
 * outcome to check.
 */
#include "DialogTest.h"

#include "ui/resource.h"
#include "tests/support/TestValues.h"

#include <memory>
#include <ostream>

namespace {

// The configuration dialog open, and the About dialog opened from it.
class AboutDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so this one
        // has to stop by itself before it uses the plugin.
        if (IsSkipped() || HasFatalFailure())
            return;
        session = std::make_unique<ConfigSession>(plugin.getConfig);
        config = session->waitForWindow(CONFIG_CAPTION);
        ASSERT_NE(config, nullptr);
    }

    void TearDown() override
    {
        // The session goes first, before the base class takes down the plugin whose getConfig it
        // was given.
        session.reset();
        DialogTest::TearDown();
    }

    HWND openAbout()
    {
        clickButton(config, IDC_ABOUT);
        const HWND about = session->waitForWindow(ABOUT_CAPTION);
        EXPECT_NE(about, nullptr);
        // EXPECT_NE does not stop on a missing window, so the owner is looked up only for a real
        // one. Callers assert on the returned handle themselves.
        if (about != nullptr) {
            EXPECT_EQ(GetWindow(about, GW_OWNER), config);
        }
        return about;
    }

    // Back in the configuration dialog, which Cancel closes as usual.
    void expectConfigStillOpen()
    {
        ASSERT_TRUE(session->settle(config));
        EXPECT_TRUE(session->shows(CONFIG_CAPTION));
        clickButton(config, IDCANCEL);
        ASSERT_TRUE(session->finished());
        EXPECT_EQ(session->result(), 0);
    }

    std::unique_ptr<ConfigSession> session;
    HWND config = nullptr;
};

enum class Press { OkButton, CloseBox, EscapeOnOk, EscapeInTheText };

struct PressCase {
    const char* name;
    Press press;
    bool closes;
    friend std::ostream& operator<<(std::ostream& out, const PressCase& c) { return out << c.name; }
};

class AboutPressTest : public AboutDialogTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(AboutPressTest, ClosesOnOkAndTheCloseBoxOnly)
{
    const HWND about = openAbout();
    ASSERT_NE(about, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(windowText(GetDlgItem(about, IDC_TEXT)).rfind(ABOUT_TEXT_START, 0), 0u);

    switch (GetParam().press) {
    case Press::OkButton:
        clickButton(about, IDOK);
        break;
    case Press::CloseBox:
        pressCloseBox(about);
        break;
    case Press::EscapeOnOk:
        // The key is sent to whatever has the focus, so the case first makes sure that this is the
        // OK button.
        ASSERT_EQ(session->focus(), GetDlgItem(about, IDOK));
        pressKey(session->focus(), VK_ESCAPE);
        break;
    case Press::EscapeInTheText:
        ASSERT_TRUE(session->focusOn(about, IDC_TEXT));
        pressKey(session->focus(), VK_ESCAPE);
        break;
    }
    if (GetParam().closes) {
        EXPECT_TRUE(waitUntilClosed(about));
    } else {
        // The dialog has to be there still once it has settled. OK then closes it, so both
        // outcomes reach the last check with About gone.
        EXPECT_TRUE(session->settle(about));
        EXPECT_TRUE(session->shows(ABOUT_CAPTION));
        clickButton(about, IDOK);
        ASSERT_TRUE(waitUntilClosed(about));
    }
    expectConfigStillOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AboutPressTest,
    ::testing::Values(PressCase{"OkButton", Press::OkButton, true},
                      PressCase{"CloseBox", Press::CloseBox, true},
                      PressCase{"EscapeWithTheFocusOnOk", Press::EscapeOnOk, false},
                      PressCase{"EscapeInTheText", Press::EscapeInTheText, false}),
    caseName<PressCase>);

TEST_F(AboutDialogTest, TextCanBeEditedAndTheEditsAreLostOnClose)
{
    HWND about = openAbout();
    ASSERT_NE(about, nullptr);
    const std::string original = windowText(GetDlgItem(about, IDC_TEXT));
    typeInto(about, IDC_TEXT, "scribbled over");
    EXPECT_TRUE(waitForText(GetDlgItem(about, IDC_TEXT), "scribbled over"));
    clickButton(about, IDOK);
    ASSERT_TRUE(waitUntilClosed(about));

    about = openAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(windowText(GetDlgItem(about, IDC_TEXT)), original);
    clickButton(about, IDOK);
    ASSERT_TRUE(waitUntilClosed(about));
    expectConfigStillOpen();
}

}  // namespace
