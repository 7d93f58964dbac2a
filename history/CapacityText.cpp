#include "CapacityText.h"

#include <limits>

namespace {

// The C locale's white space, whatever locale the host has set.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const std::uint32_t LARGEST = std::numeric_limits<std::uint32_t>::max();

// Whether value * 10 + digit still fits, in 32-bit arithmetic alone.
bool fitsAnotherDigit(std::uint32_t value, std::uint32_t digit)
{
    return value < LARGEST / 10 || (value == LARGEST / 10 && digit <= LARGEST % 10);
}

}  // namespace

bool CapacityText::takes(char byte)
{
    if (stage_ == Stage::Ended)
        return false;
    if (stage_ == Stage::Blanks && isBlank(byte))
        return true;
    const std::uint32_t digit = static_cast<std::uint32_t>(byte - '0');
    if (isDigit(byte) && fitsAnotherDigit(value_, digit)) {
        stage_ = Stage::Digits;
        value_ = value_ * 10 + digit;
        return true;
    }
    // Either no digit came at all, or one too many for 32 bits.
    malformed_ = stage_ == Stage::Blanks || isDigit(byte);
    stage_ = Stage::Ended;
    return false;
}

std::size_t CapacityText::feed(const char* bytes, std::size_t size)
{
    std::size_t taken = 0;
    while (taken < size && takes(bytes[taken]))
        ++taken;
    return taken;
}

std::uint32_t CapacityText::capacity() const
{
    return malformed_ || stage_ == Stage::Blanks ? 0 : value_;
}

std::uint32_t readTypedCapacity(const char* text, std::size_t length)
{
    CapacityText capacity;
    std::size_t at = capacity.feed(text, length);
    while (at < length && isBlank(text[at]))
        ++at;
    return at == length ? capacity.capacity() : 0;
}
