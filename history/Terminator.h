#pragma once

#include <cstddef>

// "|" ends a message in the hub protocol. The buffer counts it in each line
// it stores, and a reply escapes it: a "|" inside a line would end the
// message early on the client and let the rest of the line pass as a
// protocol command of its own.
constexpr char TERMINATOR = '|';
constexpr char ESCAPED_TERMINATOR[] = "&#124;";
constexpr std::size_t ESCAPED_TERMINATOR_SIZE = sizeof ESCAPED_TERMINATOR - 1;

// How many "|" [begin, end) holds.
std::size_t countTerminators(const char* begin, const char* end);

// Writes [begin, end) with every "|" escaped; answers the position after it.
char* putEscaped(char* at, const char* begin, const char* end);
