#pragma once

#include <cstddef>

// What storing a line needs to know of its bytes, found in one pass, since
// every chat line pays for it: its "|" (Terminator.h), and its size with its
// breaks indented (LineBreaks.h).
struct LineScan {
    std::size_t terminators;
    std::size_t storedSize;  // SIZE_MAX when that would not fit in memory
};

LineScan scanLine(const char* begin, const char* end);
