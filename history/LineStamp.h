#pragma once

#include "LocalClock.h"

#include <cstddef>
#include <string>

// "[dd-mm-yyyy hh:mm:ss.mmm] ": the prefix of every stored line, with room
// reserved for that many bytes more, so that the line can follow it without
// another allocation.
std::string makeLineStamp(const LocalTime& time, std::size_t room = 0);
