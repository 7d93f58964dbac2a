/*
 * Reads the dialog templates out of history.dll and compares them field by field with tables of
 * what they should hold. The fixture maps the module as data, the test finds the resource, and
 * parseDialog walks its bytes with a TemplateReader to fill a Dialog and its Controls. The layout
 * has no index, so the fields must be read in exactly the order they are stored, including those
 * that are then thrown away. A read past the end only marks the reader as no longer intact, and
 * parseDialog turns that into a failure.
 */
#include "tests/support/ExpectedTexts.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TestValues.h"

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The templates as the compiled module carries them, read back from its
// resources byte by byte (the extended dialog template layout).

const WORD BUTTON = 0x0080;
const WORD EDIT = 0x0081;
const WORD STATIC = 0x0082;

// One control of a template, with its place and size in dialog units. The expected tables fill it
// by position, so the order of the fields matters.
struct Control {
    DWORD id;
    WORD kind;  // the class atom
    DWORD style;
    std::string text;
    short x, y, cx, cy;
};

// Lets the vectors of controls be compared as a whole; a field left out here would go untested.
bool operator==(const Control& a, const Control& b)
{
    return a.id == b.id && a.kind == b.kind && a.style == b.style && a.text == b.text &&
           a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

std::ostream& operator<<(std::ostream& out, const Control& c)
{
    // The id is printed as signed, so NO_ID shows as -1. The stream is set back to decimal before
    // the coordinates.
    return out << "{id " << static_cast<int>(c.id) << ", class 0x" << std::hex << c.kind
               << ", style 0x" << c.style << std::dec << ", \"" << c.text << "\", " << c.x
               << "," << c.y << " " << c.cx << "x" << c.cy << "}";
}

// The parsed header and controls. The font fields keep their zero or empty values when the
// template has no font part.
struct Dialog {
    DWORD style = 0;
    DWORD extendedStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, windowClass, caption;
    WORD pointSize = 0;
    BYTE italic = 0;
    std::string face;
    std::vector<Control> controls;
};

// A cursor over little-endian template bytes. Each step checks the bytes left first, so it never
// moves beyond the end, and once intact_ is false it stays false. The bytes are not copied and
// must outlive the reader.
class TemplateReader {
public:
    TemplateReader(const BYTE* begin, std::size_t size)
        : at_(begin), begin_(begin), end_(begin + size)
    {
    }

    bool intact() const { return intact_; }

    WORD word() { return static_cast<WORD>(read(2)); }
    DWORD dword() { return read(4); }
    short coordinate() { return static_cast<short>(word()); }

    // A text, or an ordinal written as "#n".
    std::string textOrOrdinal()
    {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word, 0 is an
        // empty text, and anything else is already the first character. A button's class, stored
        // as 0xFFFF 0x0080, comes back as "#128".
        const WORD first = word();
        if (first == 0xFFFF)
            return "#" + std::to_string(word());
        std::string text;
        // A failed read returns 0, which ends the loop just as the terminator does. Characters
        // outside ASCII become "?", so they cannot pass for the expected text.
        for (WORD c = first; c != 0 && intact_; c = word())
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    }

    // Counts from the start of the template, not from the address in memory. Moving by words
    // reaches a multiple of 4 because the offset is even here: from offset 70, one word leads to
    // 72.
    void alignToDword()
    {
        while (intact_ && (at_ - begin_) % 4 != 0)
            word();
    }

    void skip(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end_ - at_) < bytes)
            intact_ = false;
        else
            at_ += bytes;
    }

private:
    DWORD read(std::size_t bytes)
    {
        DWORD value = 0;
        if (static_cast<std::size_t>(end_ - at_) < bytes) {
            intact_ = false;
            return 0;
        }
        // The lowest byte comes first: the bytes 0x81 0x00 give 0x0081.
        for (std::size_t i = 0; i < bytes; ++i)
            value |= static_cast<DWORD>(at_[i]) << (8 * i);
        at_ += bytes;
        return value;
    }

    const BYTE* at_;
    const BYTE* begin_;
    const BYTE* end_;
    bool intact_ = true;
};

::testing::AssertionResult parseDialog(const BYTE* bytes, std::size_t size, Dialog& dialog)
{
    TemplateReader in(bytes, size);
    // An extended template opens with the words 1 and 0xFFFF. The older layout begins with the
    // style instead, and every later field would be read from the wrong place. The left operand is
    // evaluated first, so the two words are read in order.
    if (in.word() != 1 || in.word() != 0xFFFF)
        return ::testing::AssertionFailure() << "not an extended dialog template";
    in.dword();  // help context
    dialog.extendedStyle = in.dword();
    dialog.style = in.dword();
    const WORD count = in.word();
    dialog.x = in.coordinate();
    dialog.y = in.coordinate();
    dialog.cx = in.coordinate();
    dialog.cy = in.coordinate();
    dialog.menu = in.textOrOrdinal();
    dialog.windowClass = in.textOrOrdinal();
    dialog.caption = in.textOrOrdinal();
    // The font part is there only if the style says so. Reading it regardless would swallow the
    // start of the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = in.word();
        in.word();  // weight
        dialog.italic = static_cast<BYTE>(in.word() & 0xFF);  // then the character set
        dialog.face = in.textOrOrdinal();
    }
    // The count comes from the template itself, so the loop also stops when the bytes run out,
    // instead of adding empty controls up to the count.
    for (WORD i = 0; i < count && in.intact(); ++i) {
        // Each control starts on a 4-byte boundary, while the text or data before it may end
        // between two.
        in.alignToDword();
        Control control;
        in.dword();  // help context
        in.dword();  // extended style
        control.style = in.dword();
        control.x = in.coordinate();
        control.y = in.coordinate();
        control.cx = in.coordinate();
        control.cy = in.coordinate();
        control.id = in.dword();
        const std::string kind = in.textOrOrdinal();
        // "#128" gives 128, which is BUTTON. A class given by name becomes 0, which matches none
        // of the atoms above.
        control.kind = kind.size() > 1 && kind[0] == '#'
                           ? static_cast<WORD>(std::stoi(kind.substr(1)))
                           : 0;
        control.text = in.textOrOrdinal();
        // The inner call reads the length in bytes and skip passes over that many, so that the
        // next control is not read from the middle of this data.
        in.skip(in.word());  // creation data
        dialog.controls.push_back(control);
    }
    // Failed reads yield zeros and let the parse run on, so this one check covers all the fields.
    if (!in.intact())
        return ::testing::AssertionFailure() << "template ends early";
    return ::testing::AssertionSuccess();
}

// DS_SHELLFONT includes the DS_SETFONT bit, so a template with this style carries the font part
// that parseDialog reads.
const DWORD DIALOG_STYLE = DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
const DWORD SHOWN = WS_CHILD | WS_VISIBLE;
const DWORD NO_ID = static_cast<DWORD>(-1);

struct ExpectedDialog {
    const char* name;
    int resource;
    const char* caption;
    short cx, cy;
    std::vector<Control> controls;  // in tab order
    friend std::ostream& operator<<(std::ostream& out, const ExpectedDialog& c)
    {
        return out << c.name;
    }
};

class DialogTemplateTest : public ::testing::TestWithParam<ExpectedDialog> {
protected:
    void SetUp() override
    {
        // Mapped as a data file, the module's resources can be read without running its entry
        // point.
        module = LoadLibraryExA((programFolder() + "\\history.dll").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed to load the module, so the handle may be null.
        if (module != nullptr)
            FreeLibrary(module);
    }

    HMODULE module = nullptr;
};

TEST_P(DialogTemplateTest, MatchesItsTable)
{
    const ExpectedDialog& expected = GetParam();
    const HRSRC found = FindResource(module, MAKEINTRESOURCE(expected.resource), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    Dialog dialog;
    ASSERT_TRUE(parseDialog(static_cast<const BYTE*>(LockResource(loaded)),
                            SizeofResource(module, found), dialog));

    EXPECT_EQ(dialog.style, DIALOG_STYLE);
    EXPECT_EQ(dialog.extendedStyle, 0u);
    EXPECT_EQ(dialog.caption, expected.caption);
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    EXPECT_EQ(dialog.menu, "");
    EXPECT_EQ(dialog.windowClass, "");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.face, "MS Shell Dlg");
    // The vectors compare in order, so a control that has moved in the tab order fails even if its
    // position on screen is unchanged.
    EXPECT_EQ(dialog.controls, expected.controls);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, DialogTemplateTest,
    ::testing::Values(
        ExpectedDialog{
            "Configuration",
            101,
            CONFIG_CAPTION,
            152,
            43,
            {
                {1, BUTTON, SHOWN | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", 7, 22, 45, 14},
                {2, BUTTON, SHOWN | WS_TABSTOP | BS_PUSHBUTTON, "Cancel", 54, 22, 45, 14},
                {1001, BUTTON, SHOWN | WS_TABSTOP | BS_PUSHBUTTON, "About", 101, 22, 44, 14},
                {NO_ID, STATIC, SHOWN | WS_GROUP | SS_LEFT, "History size (number of lines):", 7,
                 8, 96, 8},
                {1003, EDIT, SHOWN | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, "", 105,
                 6, 40, 13},
            }},
        ExpectedDialog{
            "About",
            102,
            ABOUT_CAPTION,
            261,
            230,
            {
                {1, BUTTON, SHOWN | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK", 97, 209, 50, 14},
                // Editable, and without scroll bars.
                {1003, EDIT,
                 SHOWN | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOHSCROLL, "", 7,
                 44, 247, 163},
                {NO_ID, STATIC, SHOWN | WS_GROUP | SS_LEFT, "history plugin for Tivora", 7, 7,
                 82, 8},
                {NO_ID, STATIC, SHOWN | WS_GROUP | SS_LEFT, VERSION_LABEL, 7, 16, 37, 8},
                {NO_ID, STATIC, SHOWN | WS_GROUP | SS_LEFT, CREDIT, 7, 25, 200, 8},
                {NO_ID, STATIC, SHOWN | WS_GROUP | SS_LEFT, WEB_ADDRESS, 7, 35, 130, 8},
            }}),
    caseName<ExpectedDialog>);

}  // namespace
