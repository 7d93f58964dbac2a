#include "LineStamp.h"

namespace {

void appendPadded(std::string& out, unsigned value, std::size_t width)
{
    const std::string digits = std::to_string(value);
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

std::string makeLineStamp(const LocalTime& time)
{
    std::string stamp;
    stamp.reserve(32);
    stamp += '[';
    appendPadded(stamp, time.day, 2);
    stamp += '-';
    appendPadded(stamp, time.month, 2);
    stamp += '-';
    appendPadded(stamp, time.year, 1);
    stamp += ' ';
    appendPadded(stamp, time.hour, 2);
    stamp += ':';
    appendPadded(stamp, time.minute, 2);
    stamp += ':';
    appendPadded(stamp, time.second, 2);
    stamp += '.';
    appendPadded(stamp, time.milliseconds, 3);
    stamp += "] ";
    return stamp;
}
