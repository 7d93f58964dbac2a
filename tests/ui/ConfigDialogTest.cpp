#include "DialogTest.h"

#include "ui/resource.h"
#include "testkit/CommittedMemory.h"
#include "tests/support/TestValues.h"

#include <ostream>

namespace {

class ConfigDialogTest : public DialogTest {
protected:
    void chooseSize(const char* typed) { ::chooseSize(plugin.getConfig, typed); }
};

// How the operator leaves the dialog after typing a new size.
enum class Leave { OkButton, EnterKey, CancelButton, EscapeKey, CloseBox };

struct LeaveCase {
    const char* name;
    Leave leave;
    // Whether the typed 20 takes effect; if not, 100 has to stay in force.
    bool applied;
    friend std::ostream& operator<<(std::ostream& out, const LeaveCase& c) { return out << c.name; }
};

class LeaveConfigTest : public DialogTest, public ::testing::WithParamInterface<LeaveCase> {};

// Chat goes on while the dialog is open; a valid size trims the stored lines
// at once, before any new line comes in.
TEST_P(LeaveConfigTest, AppliesTheNewSizeOnlyOnOk)
{
    const LeaveCase& c = GetParam();
    ConfigSession session(plugin.getConfig);
    const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, IDC_TEXT);
    EXPECT_EQ(windowText(edit), "100");

    // A hundred lines just fill the size in force, so none is lost before the dialog is left and
    // any missing line is the work of the new size.
    sayNumbered(1, 100);
    typeInto(dialog, IDC_TEXT, "20");
    ASSERT_TRUE(waitForText(edit, "20"));
    switch (c.leave) {
    case Leave::OkButton:
        clickButton(dialog, IDOK);
        break;
    case Leave::EnterKey:
        pressKey(session.focus(), VK_RETURN);
        break;
    case Leave::CancelButton:
        clickButton(dialog, IDCANCEL);
        break;
    case Leave::EscapeKey:
        pressKey(session.focus(), VK_ESCAPE);
        break;
    case Leave::CloseBox:
        pressCloseBox(dialog);
        break;
    }
    ASSERT_TRUE(session.finished());
    // The result is 0 whether the size was applied or not, so only the stored lines and the
    // capacity tell the two apart.
    EXPECT_EQ(session.result(), 0);

    if (c.applied) {
        EXPECT_EQ(storedLines(), numbered(81, 100));
        expectCapacity(20);
    } else {
        EXPECT_EQ(storedLines(), numbered(1, 100));
        expectCapacity(100);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveConfigTest,
                         ::testing::Values(LeaveCase{"OkButton", Leave::OkButton, true},
                                           LeaveCase{"EnterInTheEditBox", Leave::EnterKey, true},
                                           LeaveCase{"CancelButton", Leave::CancelButton, false},
                                           LeaveCase{"EscapeKey", Leave::EscapeKey, false},
                                           LeaveCase{"CloseBox", Leave::CloseBox, false}),
                         caseName<LeaveCase>);

// What is typed and the name the case is reported under, for refused and accepted entries alike.
struct Entry {
    const char* name;
    const char* typed;
    friend std::ostream& operator<<(std::ostream& out, const Entry& c) { return out << c.name; }
};

class InvalidSizeTest : public DialogTest, public ::testing::WithParamInterface<Entry> {};

// The refusal keeps the dialog open with the entry as typed, so the operator
// can correct it, and the stored lines as they were: "1,000" read as 1 would
// leave one.
TEST_P(InvalidSizeTest, IsRefusedWithAMessageAndCanBeCorrected)
{
    ConfigSession session(plugin.getConfig);
    const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, IDC_TEXT);

    sayNumbered(1, 100);
    typeInto(dialog, IDC_TEXT, GetParam().typed);
    ASSERT_TRUE(waitForText(edit, GetParam().typed));
    clickButton(dialog, IDOK);

    const HWND box = session.waitForWindow(ERROR_CAPTION);
    ASSERT_NE(box, nullptr) << "no message box for \"" << GetParam().typed << "\"";
    // Owned by the dialog, the message box stays above it and keeps it disabled until the message
    // is answered.
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    const MessageBoxView view = readMessageBox(box);
    EXPECT_EQ(view.text, INVALID_VALUE_TEXT);
    EXPECT_EQ(view.buttons, "OK");
    EXPECT_FALSE(view.hasIcon);
    clickButton(box, IDOK);
    ASSERT_TRUE(waitUntilClosed(box));

    ASSERT_TRUE(session.settle(dialog));
    EXPECT_TRUE(session.shows(CONFIG_CAPTION));
    EXPECT_EQ(windowText(edit), GetParam().typed);
    EXPECT_EQ(storedLines(), numbered(1, 100));
    expectCapacity(100);

    // The same session then takes a valid size, which shows that the refusal left the dialog in
    // working order.
    typeInto(dialog, IDC_TEXT, "20");
    ASSERT_TRUE(waitForText(edit, "20"));
    clickButton(dialog, IDOK);
    ASSERT_TRUE(session.finished());
    EXPECT_EQ(session.result(), 0);
    expectCapacity(20);
}

// Several entries start with digits that a lenient parser would accept: "12abc" as 12, "7 x" as 7,
// "1e6" as 1. 4294967296 is 2 to the power of 32, which would become 0 if cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Entries, InvalidSizeTest,
    ::testing::Values(Entry{"Zero", "0"}, Entry{"Empty", ""}, Entry{"Negative", "-5"},
                      Entry{"Letters", "abc"}, Entry{"OnlyBlanks", "   "}, Entry{"MinusZero", "-0"},
                      Entry{"BeyondThirtyTwoBits", "4294967296"}, Entry{"ThousandsComma", "1,000"},
                      Entry{"ThousandsBlank", "10 000"}, Entry{"ThousandsPoint", "10.000"},
                      Entry{"Exponent", "1e6"}, Entry{"LettersAfter", "12abc"},
                      Entry{"WordAfterBlank", "7 x"}),
    caseName<Entry>);

class BlanksAroundTest : public DialogTest, public ::testing::WithParamInterface<Entry> {};

// Blanks around the number are no part of it, on either side.
TEST_P(BlanksAroundTest, AreIgnored)
{
    ConfigSession session(plugin.getConfig);
    const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(dialog, nullptr);

    sayNumbered(1, 100);
    typeInto(dialog, IDC_TEXT, GetParam().typed);
    ASSERT_TRUE(waitForText(GetDlgItem(dialog, IDC_TEXT), GetParam().typed));
    clickButton(dialog, IDOK);
    ASSERT_TRUE(session.finished());
    EXPECT_EQ(session.result(), 0);
    // 42 of the 100 lines remain, and the first of them is 100 - 42 + 1 = 59.
    EXPECT_EQ(storedLines(), numbered(59, 100));
    expectCapacity(42);
}

INSTANTIATE_TEST_SUITE_P(Entries, BlanksAroundTest,
                         ::testing::Values(Entry{"Both", "  42  "}, Entry{"After", "42 "}),
                         caseName<Entry>);

TEST_F(ConfigDialogTest, IsModalToTheHubWindowAndShowsTheSizeInForce)
{
    // 37 differs from the 100 that the other tests find at the start, so the edit box can show it
    // only if the size was read from the settings file.
    restartWithSettings("37");
    ConfigSession session(plugin.getConfig);
    const HWND dialog = session.waitForWindow(CONFIG_CAPTION);
    ASSERT_NE(dialog, nullptr);
    // Ownership alone does not make a dialog modal: the owner must also be disabled while the
    // dialog is open, so both are checked.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), session.owner());
    EXPECT_FALSE(IsWindowEnabled(session.owner()));
    EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_TEXT)), "37");
    clickButton(dialog, IDCANCEL);
    ASSERT_TRUE(session.finished());
    EXPECT_EQ(session.result(), 0);
}

// Replies will be shorter: the block kept from a reply of some 1.5 MB goes
// with the lines a lower size trims. The dialog is opened once before, for
// what its first showing commits.
TEST_F(ConfigDialogTest, LowerSizeGivesTheKeptReplyBlockBack)
{
    chooseSize("15000");
    const std::string line =
        "<alice> did anyone catch the notes for the new build? they're up on the wiki|";
    for (int i = 0; i < 15000; ++i)
        say(line);
    EXPECT_GT(askHistory().size(), 1500000u);
    fakeHost = FakeHost{};
    const std::size_t before = committedPrivateBytes();
    chooseSize("100");
    EXPECT_GT(before, committedPrivateBytes() + 1400000);
}

TEST_F(ConfigDialogTest, SizeSetInTheDialogIsSavedAndInForceAfterTheNextLoad)
{
    chooseSize("20");
    // The file is read after the unload, by which time the size must have reached it. The load
    // that follows has to take the size from there.
    unload();
    EXPECT_EQ(readFile(settingsPath()), "20");

    load();
    ASSERT_NE(start(), nullptr);
    expectCapacity(20);
}

struct LastWordCase {
    const char* name;
    const char* first;  // chosen in the dialog; null: the dialog is not opened first
    const char* edited;  // what the file is edited to then; null: no edit
    const char* last;  // chosen in the dialog at the end
    const char* saved;
    friend std::ostream& operator<<(std::ostream& out, const LastWordCase& c)
    {
        return out << c.name;
    }
};

class LastWordTest : public ConfigDialogTest, public ::testing::WithParamInterface<LastWordCase> {};

// The file holds 250 at load. A size chosen in the dialog that changed the
// size in force is saved, even when the last OK brought it back to 250 and
// the file was edited meanwhile; OK on the size in force changes nothing, so
// an edit stays.
TEST_P(LastWordTest, OperatorsLastChoiceIsSaved)
{
    const LastWordCase& c = GetParam();
    restartWithSettings("250");
    if (c.first != nullptr)
        chooseSize(c.first);
    if (c.edited != nullptr)
        writeFile(settingsPath(), c.edited);
    chooseSize(c.last);
    unload();
    EXPECT_EQ(readFile(settingsPath()), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LastWordTest,
    ::testing::Values(LastWordCase{"BackToTheSizeAtLoadAfterAnEdit", "300", "400", "250", "250"},
                      LastWordCase{"BackToTheSizeAtLoad", "300", nullptr, "250", "250"},
                      LastWordCase{"AnotherSizeAfterAnEdit", nullptr, "400", "300", "300"},
                      LastWordCase{"TheSizeInForceAfterAnEdit", nullptr, "400", "250", "400"},
                      LastWordCase{"TheSizeInForce", nullptr, nullptr, "250", "250"}),
    caseName<LastWordCase>);

// The size chosen replaces the file through a new one. Wine stores a file's
// hidden attribute where the file system takes extended attributes, so this
// shows the attributes kept (Wine's ReplaceFileA carries none over; the
// plugin gives them to the new file itself). Wine keeps no access list of a
// file beyond its Unix permissions, so that the operator's access list is
// kept shows on Windows only.
TEST_F(ConfigDialogTest, SizeSetInTheDialogKeepsTheAttributesSetOnTheFile)
{
    restartWithSettings("250");
    SetFileAttributesA(settingsPath().c_str(), FILE_ATTRIBUTE_HIDDEN);
    if ((GetFileAttributesA(settingsPath().c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0)
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    chooseSize("20");
    unload();

    EXPECT_EQ(readFile(settingsPath()), "20");
    EXPECT_NE(GetFileAttributesA(settingsPath().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"history.dll", "history.ini"}));
}

// The size entered after the load, and what the settings file must hold after the unload.
struct HeldCase {
    const char* name;
    const char* chosen;
    const char* saved;
    friend std::ostream& operator<<(std::ostream& out, const HeldCase& c) { return out << c.name; }
};

class HeldAtLoadTest : public ConfigDialogTest, public ::testing::WithParamInterface<HeldCase> {};

// A settings file held open without sharing at load leaves 100 in force, and
// the file as it is at unload, unless the operator sets another size in that
// run: OK on the size in force changes nothing.
TEST_P(HeldAtLoadTest, SizeIsSavedOnlyWhenItChanged)
{
    // SetUp has already started the plugin, so it is unloaded first; the load below is then the
    // one that meets the held file.
    unload();
    writeFile(settingsPath(), "250");
    // A share mode of 0 makes other attempts to open the file fail until this handle is closed.
    const HANDLE holder = CreateFileA(settingsPath().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    load();
    // Released before the unload, so that the file can be written by then: a file left at 250
    // shows that nothing was saved, not that the write was blocked.
    CloseHandle(holder);
    // These are the last steps of restartWithSettings, which cannot be used here because the file
    // has to be held between writing it and loading.
    fakeHost = FakeHost{};
    ASSERT_NE(start(), nullptr);

    chooseSize(GetParam().chosen);
    unload();
    EXPECT_EQ(readFile(settingsPath()), GetParam().saved);
}

// In the second case the dialog confirms the 100 in force while the file says 250, and the 250 has
// to survive.
INSTANTIATE_TEST_SUITE_P(Choices, HeldAtLoadTest,
                         ::testing::Values(HeldCase{"AnotherSize", "20", "20"},
                                           HeldCase{"TheSizeInForce", "100", "250"}),
                         caseName<HeldCase>);

}  // namespace
