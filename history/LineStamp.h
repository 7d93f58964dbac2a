#pragma once

#include "LocalClock.h"

#include <cstddef>

// The most any stamp takes: brackets, separators and seven fields of up to
// five digits each, the most a 16-bit field can need.
constexpr std::size_t LONGEST_STAMP = 9 + 7 * 5;

// What a stamp takes in the years 1000 to 9999, with the fields a clock gives.
constexpr std::size_t FOUR_DIGIT_YEAR_STAMP = sizeof "[dd-mm-yyyy hh:mm:ss.mmm] " - 1;

// Writes "[dd-mm-yyyy hh:mm:ss.mmm] ", the prefix of every stored line;
// answers its length.
std::size_t makeLineStamp(const LocalTime& time, char (&stamp)[LONGEST_STAMP]);
