// What an operator meets in each dialog, read from the dialog as it is shown:
// its caption, the controls Tab visits in order with the ids the dialog's
// code and the dialog manager go by, the button Enter presses, and the
// labels. What the keys and buttons then do (Escape closes the configuration
// dialog and not About) is in the tests of each dialog.

#include "DialogTest.h"

#include "tests/support/TestValues.h"
#include "ui/resource.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A control's id and text; an edit box's text is left to the tests of what
// it holds, and is empty here.
using Control = std::pair<int, std::string>;

struct ShownDialog {
    const char* name;
    bool openedFromConfig;  // by its About button
    const char* caption;
    std::vector<Control> tabOrder;
    int enterPresses;
    std::vector<std::string> labels;  // in the order they are drawn
    friend std::ostream& operator<<(std::ostream& out, const ShownDialog& c)
    {
        return out << c.name;
    }
};

std::string className(HWND control)
{
    char name[32] = {};
    GetClassNameA(control, name, sizeof name);
    return name;
}

std::vector<Control> tabOrder(HWND dialog)
{
    std::vector<Control> order;
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND control = first;
    do {
        const bool edit = className(control) == "Edit";
        order.emplace_back(GetDlgCtrlID(control), edit ? std::string() : windowText(control));
        control = GetNextDlgTabItem(dialog, control, FALSE);
    } while (control != nullptr && control != first && order.size() < 20);
    return order;
}

std::vector<std::string> labels(HWND dialog)
{
    std::vector<std::string> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) == "Static")
            texts.push_back(windowText(child));
    }
    return texts;
}

// The default button's id, or 0 for none.
int defaultButton(HWND dialog)
{
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

class ShownDialogTest : public DialogTest, public ::testing::WithParamInterface<ShownDialog> {};

TEST_P(ShownDialogTest, ShowsWhatTheOperatorReliesOn)
{
    const ShownDialog& expected = GetParam();
    ConfigSession session(plugin.getConfig);
    const HWND config = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(config, nullptr);
    HWND dialog = config;
    if (expected.openedFromConfig) {
        clickButton(config, IDC_ABOUT);
        dialog = session.waitForWindow(expected.caption);
        ASSERT_NE(dialog, nullptr);
    }

    EXPECT_EQ(windowText(dialog), expected.caption);
    EXPECT_EQ(tabOrder(dialog), expected.tabOrder);
    EXPECT_EQ(defaultButton(dialog), expected.enterPresses);
    EXPECT_EQ(labels(dialog), expected.labels);

    if (dialog != config) {
        clickButton(dialog, IDOK);
        ASSERT_TRUE(waitUntilClosed(dialog));
    }
    clickButton(config, IDCANCEL);
    EXPECT_TRUE(session.finished());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ShownDialogTest,
    ::testing::Values(
        ShownDialog{"Configuration",
                    false,
                    CONFIG_CAPTION,
                    {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDC_ABOUT, "About"}, {IDC_TEXT, ""}},
                    IDOK,
                    {"History size (number of lines):"}},
        // No Cancel: Escape has no button to press.
        ShownDialog{"About",
                    true,
                    ABOUT_CAPTION,
                    {{IDOK, "OK"}, {IDC_TEXT, ""}},
                    IDOK,
                    {"history plugin for Tivora", VERSION_LABEL, CREDIT, WEB_ADDRESS}}),
    caseName<ShownDialog>);

}  // namespace
