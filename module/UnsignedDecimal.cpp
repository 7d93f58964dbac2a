/*
 * Parses unsigned decimals from a stream or a string, the string form wrapping its text in a
 * stream for the same reader.
 */
#include "UnsignedDecimal.h"

#include <cctype>
#include <iterator>
#include <limits>
#include <sstream>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::uint32_t> readUnsignedDecimal(std::istream& in)
{
    std::istreambuf_iterator<char> at(in);
    const std::istreambuf_iterator<char> end;
    while (at != end && std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    if (at == end || !isDigit(*at))
        return std::nullopt;

    std::uint64_t value = 0;
    for (; at != end && isDigit(*at); ++at) {
        value = value * 10 + static_cast<std::uint64_t>(*at - '0');
        // Checked after each digit, so the 64-bit value cannot overflow: it is at most 4294967295
        // * 10 + 9. For 4294967296 the last 6 trips the check before ++at consumes it.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> parseUnsignedDecimal(const std::string& text)
{
    std::istringstream in(text);
    return readUnsignedDecimal(in);
}
