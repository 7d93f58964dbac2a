// The hub's log line and the socket errors it names, as tables.

#include "devhub/HubLog.h"
#include "devhub/SocketErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

TEST(HubLog, EachLineStartsWithTheLocalDateAndTimeZeroPadded)
{
    // The year is padded to four digits like the other fields to two, so 999 must come out as
    // 0999, and midnight as 00:00:00.
    struct Case {
        LogTime time;
        const char* line;
    };
    const Case cases[] = {
        {{2026, 12, 25, 14, 5, 9}, "[2026-12-25 14:05:09] alice logged in"},
        {{2027, 1, 2, 0, 0, 0}, "[2027-01-02 00:00:00] alice logged in"},
        {{999, 9, 9, 23, 59, 59}, "[0999-09-09 23:59:59] alice logged in"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logLine(c.time, "alice logged in"), c.line);
}

TEST(HubLog, PrintableEscapesWhatCouldForgeALineOrMoveTheTerminal)
{
    struct Case {
        // A std::string and not a C string, because one case holds a zero byte, at which a const
        // char* would end. The s suffix on that literal keeps its full length.
        std::string text;
        std::string shown;
    };
    // The backslash is doubled too, so a text that really holds a backslash and an n still differs
    // from an escaped line feed. Bytes from 0x80 up pass unchanged, which leaves UTF-8 letters
    // readable.
    const Case cases[] = {
        {"<alice> hello", "<alice> hello"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"a\tb", "a\\tb"},
        {"\x1b[2J", "\\x1B[2J"},
        {"nul \0 del \x7f"s, "nul \\x00 del \\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.text;
}

TEST(HubLog, PrintableCutsALongTextAndSaysHowLongItWas)
{
    // The default limit is 200 bytes of text: 200 pass whole, 201 lose one byte and gain the note.
    // The note counts the original length, so "abcdef" cut to 3 still reports 6.
    EXPECT_EQ(printable(std::string(200, 'x')), std::string(200, 'x'));
    EXPECT_EQ(printable(std::string(201, 'x')), std::string(200, 'x') + "... (201 bytes)");
    EXPECT_EQ(printable("abcdef", 3), "abc... (6 bytes)");
}

TEST(SocketErrors, NameTheErrorsTheHubMeetsInWords)
{
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {10048, "address already in use (error 10048)"},
        {10013, "permission denied (error 10013)"},
        {10049, "address not available on this machine (error 10049)"},
        {10024, "too many open sockets (error 10024)"},
        {10055, "no buffer space available (error 10055)"},
        {10054, "connection reset by the other side (error 10054)"},
        {10093, "Winsock was not started (error 10093)"},
        {10050, "the network is down (error 10050)"},
        // Unknown numbers are given as they are.
        {10999, "error 10999"},
        {0, "error 0"},
    };
    // Each text carries its number, so a failed row shows which error it was.
    for (const Case& c : cases)
        EXPECT_EQ(socketErrorText(c.error), c.text);
}

}  // namespace
