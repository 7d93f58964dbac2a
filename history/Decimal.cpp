#include "Decimal.h"

namespace {

// value / 10 by a multiply, exact for every 32-bit value: built for size,
// the compiler would divide, which takes many times as long, and a stamp
// takes seven numbers under the lock for every stored line.
std::uint32_t tenthOf(std::uint32_t value)
{
    return static_cast<std::uint32_t>((std::uint64_t{value} * 0xCCCCCCCDu) >> 35);
}

}  // namespace

char* writeDecimal(char* at, std::uint32_t value, std::size_t width)
{
    char digits[MOST_DECIMAL_DIGITS];
    std::size_t length = 0;
    do {
        const std::uint32_t tenth = tenthOf(value);
        digits[length++] = static_cast<char>('0' + (value - tenth * 10));
        value = tenth;
    } while (value != 0);
    for (; width > length; --width)
        *at++ = '0';
    while (length > 0)
        *at++ = digits[--length];
    return at;
}
