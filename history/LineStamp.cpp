#include "LineStamp.h"

#include "Decimal.h"

std::size_t makeLineStamp(const LocalTime& time, char (&stamp)[LONGEST_STAMP])
{
    char* at = stamp;
    *at++ = '[';
    at = writeDecimal(at, time.day, 2);
    *at++ = '-';
    at = writeDecimal(at, time.month, 2);
    *at++ = '-';
    at = writeDecimal(at, time.year);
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
