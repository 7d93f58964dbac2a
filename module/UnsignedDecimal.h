#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads the unsigned decimal number at the start of text, after any white
// space, up to the first byte that is not a digit. Nothing for no digit, a
// sign, or a value beyond 4294967295: such a text is malformed rather than
// wrapped into some huge capacity.
std::optional<std::uint32_t> parseUnsignedDecimal(const std::string& text);
