#include "LineStamp.h"

namespace {

// Writes value in decimal with leading zeros up to width digits; answers
// the position after the last digit. Done by hand because every stored line
// pays for it under the lock.
char* writeDecimal(char* at, unsigned value, int width)
{
    char digits[5];
    int length = 0;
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

}  // namespace

std::size_t makeLineStamp(const LocalTime& time, char (&stamp)[LONGEST_STAMP])
{
    char* at = stamp;
    *at++ = '[';
    at = writeDecimal(at, time.day, 2);
    *at++ = '-';
    at = writeDecimal(at, time.month, 2);
    *at++ = '-';
    at = writeDecimal(at, time.year, 1);
    *at++ = ' ';
    at = writeDecimal(at, time.hour, 2);
    *at++ = ':';
    at = writeDecimal(at, time.minute, 2);
    *at++ = ':';
    at = writeDecimal(at, time.second, 2);
    *at++ = '.';
    at = writeDecimal(at, time.milliseconds, 3);
    *at++ = ']';
    *at++ = ' ';
    return static_cast<std::size_t>(at - stamp);
}
