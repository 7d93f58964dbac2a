#pragma once

#include <cstddef>

// What a chat line's bytes become when the buffer stores them. Only the
// plugin writes a stamp, and in a reply only a stored line's first row
// starts at the edge: nothing a user sends can pass for another user's
// stored line, wherever a client breaks or wraps the row. Every byte the
// rules below leave alone is stored as it is: 8-bit text in any code page
// (a lone 0x85, and C2 85, among it), TAB, runs of blanks.
//
// - A break is stored as one LF and two blanks: LF, CR LF, CR alone, VT,
//   FF, and the UTF-8 forms of U+2028, U+2029, U+FDD0 and U+FDD1. No CR
//   is stored.
// - Every other C0 control, and DEL, is shown in caret form: NUL "^@",
//   BS "^H", ESC "^[", DEL "^?".
// - A bidi control, the UTF-8 form of U+202A to U+202E or of U+2066 to
//   U+2069, is shown as its code point, as "<U+202E>".
// - A "[" followed by a date as the stamp writes it (two digits, "-", two
//   digits, "-", a digit) is stored as "("; when the rest of a stamp's
//   shape follows ("[dd-mm-yyyy hh:mm:ss.mmm]", the year of one to five
//   digits), its "]" is stored as ")". ESC's "[" is treated the same.
// - A "|" ends a message in the hub protocol: it is stored as it is and
//   counted, and a reply sends it as ESCAPED_TERMINATOR, so that the rest
//   of the line cannot pass as a protocol command of its own.
constexpr char TERMINATOR = '|';
constexpr char ESCAPED_TERMINATOR[] = "&#124;";
constexpr std::size_t ESCAPED_TERMINATOR_SIZE = sizeof ESCAPED_TERMINATOR - 1;

// What storing a line needs to know of its bytes, found in one pass, since
// every chat line pays for it.
struct StoredTextScan {
    std::size_t size;  // as stored; SIZE_MAX when that would not fit in memory
    std::size_t terminators;
    bool mended;  // some byte is stored otherwise than it was sent
};

StoredTextScan scanStoredText(const char* begin, const char* end);

// Writes [begin, end) as it is stored; answers the position after it.
char* putStoredText(char* at, const char* begin, const char* end);

// How many "|" [begin, end) holds.
std::size_t countTerminators(const char* begin, const char* end);

// Writes stored text [begin, end) as a reply sends it, every "|" escaped;
// answers the position after it.
char* putEscaped(char* at, const char* begin, const char* end);
