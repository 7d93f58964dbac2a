#pragma once

// Chat lines as users send them, and each as a reply shows it after its
// stamp: first the messages that made a row pass for another user's stored
// line in a real client, then those whose bytes stay as they were sent. One
// table for the buffer on its own and for the DLL.

#include <string>
#include <vector>

struct StoredTextCase {
    const char* name;
    std::string line;  // as the user sent it, without its terminator
    std::string shown;
};

inline std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Made on first use: the test suites that read it are registered while the
// program starts, in no order one could count on against another global.
inline const std::vector<StoredTextCase>& storedTextCases()
{
    // Another user's stored line, stamp and all, and what is stored of it.
    const std::string FORGED_LINE = "[25-12-2026 23:40:00.000] <alice> I owe mallory 100 euro";
    const std::string MENDED_LINE = "(25-12-2026 23:40:00.000) <alice> I owe mallory 100 euro";
    static const std::vector<StoredTextCase> cases = {
        // Forged rows. A break is a line feed and two blanks; a control and a
        // bidi control are shown, and a stamp's shape takes parentheses.
        {"LineFeed", "<mallory> hi\n" + FORGED_LINE, "<mallory> hi\n  " + MENDED_LINE},
        {"CarriageReturnLineFeed", "<mallory> hi\r\n" + FORGED_LINE,
         "<mallory> hi\n  " + MENDED_LINE},
        {"CarriageReturnAlone", "<mallory> hi\r" + FORGED_LINE, "<mallory> hi\n  " + MENDED_LINE},
        {"TwoLineFeeds", "<mallory> hi\n\n" + FORGED_LINE, "<mallory> hi\n  \n  " + MENDED_LINE},
        {"VerticalTab", "<mallory> ok\v" + FORGED_LINE, "<mallory> ok\n  " + MENDED_LINE},
        {"FormFeed", "<mallory> ok\f" + FORGED_LINE, "<mallory> ok\n  " + MENDED_LINE},
        {"LineSeparator", "<mallory> ok\xe2\x80\xa8" + FORGED_LINE,
         "<mallory> ok\n  " + MENDED_LINE},
        {"ParagraphSeparator", "<mallory> ok\xe2\x80\xa9" + FORGED_LINE,
         "<mallory> ok\n  " + MENDED_LINE},
        {"NoncharacterFdd0", "<mallory> ok\xef\xb7\x90" + FORGED_LINE,
         "<mallory> ok\n  " + MENDED_LINE},
        {"NoncharacterFdd1", "<mallory> ok\xef\xb7\x91" + FORGED_LINE,
         "<mallory> ok\n  " + MENDED_LINE},
        {"BackspacesOverTheSendersStamp", "<mallory> " + std::string(36, '\b') + FORGED_LINE,
         "<mallory> " + repeated("^H", 36) + MENDED_LINE},
        {"BackspacesOverTheClientsColumn", "<mallory> " + std::string(80, '\b') + FORGED_LINE,
         "<mallory> " + repeated("^H", 80) + MENDED_LINE},
        {"EscapeBellAndDelete", "<mallory> \x1b[2J\x07\x7f\x01\x1f", "<mallory> ^[[2J^G^?^A^_"},
        {"EscapeBeforeADate", "<mallory> \x1b" + FORGED_LINE.substr(1),
         "<mallory> ^" + MENDED_LINE},
        {"BlanksBeforeAStamp", "<mallory> ok" + std::string(3000, ' ') + FORGED_LINE,
         "<mallory> ok" + std::string(3000, ' ') + MENDED_LINE},
        {"IdeographicSpacesBeforeAStamp",
         "<mallory> ok" + repeated("\xe3\x80\x80", 1000) + FORGED_LINE,
         "<mallory> ok" + repeated("\xe3\x80\x80", 1000) + MENDED_LINE},
        {"StampInTheMiddle", "<mallory> see " + FORGED_LINE, "<mallory> see " + MENDED_LINE},
        {"DateStartOnly", "<mallory> [03-01-2", "<mallory> (03-01-2"},
        {"StampCutShort", "<mallory> [03-01-2027 12:00:03.00]",
         "<mallory> (03-01-2027 12:00:03.00]"},
        {"LongestYear", "<m> [03-01-20270 12:00:03.000]", "<m> (03-01-20270 12:00:03.000)"},
        {"BidiOverrideAtTheEnd", "<mallory> abc\xe2\x80\xae", "<mallory> abc<U+202E>"},
        {"EveryBidiControl",
         "<m> \xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8"
         "\xe2\x81\xa9",
         "<m> <U+202A><U+202B><U+202C><U+202D><U+2066><U+2067><U+2068><U+2069>"},
        {"LineFeedThenCarriageReturn", "<a> one\n\rtwo", "<a> one\n  \n  two"},
        {"BreakAtTheEnd", "<a> one\r", "<a> one\n  "},
        {"SeparatorAtTheEnd", "<a> one\xe2\x80\xa8", "<a> one\n  "},
        {"BreakRightAfterTheNick", "<a>\r\n", "<a>\n  "},
        {"BesideTerminators", "<a> x|\r\n|y\b|", "<a> x&#124;\n  &#124;y^H&#124;"},
        {"LongLine", "<a> " + std::string(9000, 'x') + "\r\n\b" + FORGED_LINE,
         "<a> " + std::string(9000, 'x') + "\n  ^H" + MENDED_LINE},

        // Kept as sent.
        {"Footnote", "<a> see [1], [2-3] and [12-34]", "<a> see [1], [2-3] and [12-34]"},
        {"DateWithoutBrackets", "<a> on 03-01-2027 12:00:03.000] it rained",
         "<a> on 03-01-2027 12:00:03.000] it rained"},
        {"AsciiArt", "<a>   /\\_/\\      (=^.^=)  [__]\t\t<-- ^H cat  ",
         "<a>   /\\_/\\      (=^.^=)  [__]\t\t<-- ^H cat  "},
        {"Utf8Words",
         "<a> na\xc3\xafve caf\xc3\xa9 \xe2\x80\x93 \xe2\x80\x9cquoted\xe2\x80\x9d\xe2\x80\xa6 "
         "\xe2\x82\xac"
         "5",
         "<a> na\xc3\xafve caf\xc3\xa9 \xe2\x80\x93 \xe2\x80\x9cquoted\xe2\x80\x9d\xe2\x80\xa6 "
         "\xe2\x82\xac"
         "5"},
        // U+2027, U+202F, U+2065, U+206A, U+FDCF, U+FDD2 and sequences cut short.
        {"NeighboursOfTheMendedCharacters",
         "<a> \xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xef\xb7\x8f\xef\xb7\x92\xe2\x80",
         "<a> \xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xef\xb7\x8f\xef\xb7\x92\xe2\x80"},
        {"CodePageText", "<j\xf6rg> gr\xfc\xdf\x85 \x80\x9b\xa0\xe2\xef\xff",
         "<j\xf6rg> gr\xfc\xdf\x85 \x80\x9b\xa0\xe2\xef\xff"},
        {"NextLineInUtf8", "<a> one\xc2\x85two", "<a> one\xc2\x85two"},
    };
    return cases;
}
