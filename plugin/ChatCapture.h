#pragma once

#include <cstdint>

// Stores an ordinary chat line from a raw public message, under historyLock;
// anything else is passed over. A line that cannot be allocated is lost.
void captureChatMessage(const char* message, std::int32_t length);
