#include "UnsignedDecimal.h"

#include <cctype>
#include <limits>

std::optional<std::uint32_t> parseUnsignedDecimal(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;

    const std::size_t firstDigit = at;
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    if (at == firstDigit)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}
