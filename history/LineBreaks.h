#pragma once

#include <cstddef>

// A line break inside a chat line would start a line of the reply that
// reads as a stored line of its own, another user's as like as not. So the
// buffer stores each break, LF, CR LF or CR alone, as one LF and two
// blanks: in a reply, only a stored line's first line starts at the edge,
// and no CR is ever sent.
constexpr char INDENTED_BREAK[] = "\n  ";
constexpr std::size_t INDENTED_BREAK_SIZE = sizeof INDENTED_BREAK - 1;

// Writes [begin, end) with its breaks indented; answers the position after
// it.
char* putIndented(char* at, const char* begin, const char* end);
