#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// Reads the unsigned decimal number at the start of the stream, after any
// white space, up to the first byte that is not a digit. Nothing for no
// digit, a sign, or a value beyond 4294967295: such a text is malformed
// rather than wrapped into some huge capacity. Reads no further than that
// needs: the byte after the number, or the digit that makes it too large,
// is left in the stream.
std::optional<std::uint32_t> readUnsignedDecimal(std::istream& in);

// The same for the start of text.
std::optional<std::uint32_t> parseUnsignedDecimal(const std::string& text);
