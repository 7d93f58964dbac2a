#include "Decimal.h"

char* writeDecimal(char* at, std::uint32_t value, std::size_t width)
{
    char digits[MOST_DECIMAL_DIGITS];
    std::size_t length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (; width > length; --width)
        *at++ = '0';
    while (length > 0)
        *at++ = digits[--length];
    return at;
}
