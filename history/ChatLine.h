#pragma once

#include <cstddef>
#include <cstdint>

// Picks ordinary chat out of a raw public message: at least two bytes, the
// first of them "<", as a sender's nick in angle brackets starts; the ">" is
// not looked for. The line starts with the message and leaves out its last
// byte, normally its "|" terminator, and anything from a NUL on. Answers
// false, and leaves lineLength alone, for anything else.
bool findChatLine(const char* message, std::int32_t length, std::size_t& lineLength);
