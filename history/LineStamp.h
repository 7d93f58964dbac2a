#pragma once

#include "LocalTime.h"

#include <cstddef>

// The most any stamp takes: brackets, separators and seven fields of up to
// five digits each, the most a 16-bit field can need.
constexpr std::size_t LONGEST_STAMP = 9 + 7 * 5;

// Writes "[dd-mm-yyyy hh:mm:ss.mmm] ", the prefix of every stored line;
// answers its length.
std::size_t makeLineStamp(const LocalTime& time, char (&stamp)[LONGEST_STAMP]);
