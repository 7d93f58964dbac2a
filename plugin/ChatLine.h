#pragma once

#include <cstdint>
#include <string>

// Picks ordinary chat out of a raw public message: at least two bytes,
// starting with the sender's nick in angle brackets. The copy leaves out
// the message's last byte, normally its "|" terminator. Answers false, and
// leaves the line alone, for anything else.
bool copyChatLine(const char* message, std::int32_t length, std::string& line);
