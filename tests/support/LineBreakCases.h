#pragma once

// Chat lines with line breaks in them, and each as a reply shows it after its
// stamp: every break one line feed and two blanks, so that nothing after a
// break can start as a stored line does. One table for the buffer on its own
// and for the DLL.

#include <string>
#include <vector>

struct LineBreakCase {
    const char* name;
    std::string line;  // as the user sent it, without its terminator
    std::string shown;
};

inline const std::string FORGED_LINE = "[25-12-2026 23:40:00.000] <alice> I owe mallory 100 euro";

inline const std::vector<LineBreakCase> LINE_BREAK_CASES = {
    {"LineFeed", "<mallory> hi\n" + FORGED_LINE, "<mallory> hi\n  " + FORGED_LINE},
    {"CarriageReturnLineFeed", "<mallory> hi\r\n" + FORGED_LINE, "<mallory> hi\n  " + FORGED_LINE},
    {"CarriageReturnAlone", "<mallory> hi\r" + FORGED_LINE, "<mallory> hi\n  " + FORGED_LINE},
    {"TwoLineFeeds", "<mallory> hi\n\n" + FORGED_LINE, "<mallory> hi\n  \n  " + FORGED_LINE},
    {"LineFeedThenCarriageReturn", "<a> one\n\rtwo", "<a> one\n  \n  two"},
    {"BreakAtTheEnd", "<a> one\r", "<a> one\n  "},
    {"BreakRightAfterTheNick", "<a>\r\n", "<a>\n  "},
    {"BesideTerminators", "<a> x|\r\n|y", "<a> x&#124;\n  &#124;y"},
    {"LongLine", "<a> " + std::string(9000, 'x') + "\r\n" + FORGED_LINE,
     "<a> " + std::string(9000, 'x') + "\n  " + FORGED_LINE},
};
