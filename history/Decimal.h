#pragma once

#include <cstddef>
#include <cstdint>

// The most digits a 32-bit number has in decimal.
constexpr std::size_t MOST_DECIMAL_DIGITS = 10;

// Writes value in decimal, with leading zeros up to `width` digits; answers
// the position after the last digit. Our own rather than std::to_chars,
// which carries code for every base into the module: every stored line's
// stamp pays for this under the lock, and a reply's header and the settings
// file need it too.
char* writeDecimal(char* at, std::uint32_t value, std::size_t width = 1);
