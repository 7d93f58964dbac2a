/*
 * Builds the stamp from a table that fixes the order, least width and separator of its fields.
 */
#include "LineStamp.h"

#include "Decimal.h"

#include <cstdint>

namespace {

// Each number of the stamp, its least digits and what follows it.
struct StampField {
    std::uint16_t LocalTime::*value;
    std::uint8_t width;
    char after;
};

const StampField STAMP_FIELDS[] = {
    {&LocalTime::day, 2, '-'},          {&LocalTime::month, 2, '-'},  {&LocalTime::year, 1, ' '},
    {&LocalTime::hour, 2, ':'},         {&LocalTime::minute, 2, ':'}, {&LocalTime::second, 2, '.'},
    {&LocalTime::milliseconds, 3, ']'},
};

}  // namespace

std::size_t makeLineStamp(const LocalTime& time, char (&stamp)[LONGEST_STAMP])
{
    // Nothing checks the room: "[", seven separators and the last blank take 9 bytes, seven 16-bit
    // values at most 35 digits, together LONGEST_STAMP.
    char* at = stamp;
    *at++ = '[';
    for (const StampField& field : STAMP_FIELDS) {
        at = writeDecimal(at, time.*field.value, field.width);
        *at++ = field.after;
    }
    *at++ = ' ';
    return static_cast<std::size_t>(at - stamp);
}
