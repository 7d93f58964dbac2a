/*
 * Turns a text into one timestamped line on a standard stream. The two printing functions read the
 * clock, have logLine put the time in front, and flush at once through std::endl. They escape
 * nothing themselves, so printable has to be applied to client text before it gets here.
 */
#include "HubLog.h"

#include <cstdio>
#include <ctime>
#include <iostream>

std::string logLine(const LogTime& time, std::string_view text)
{
    // A four-digit year makes a stamp of 22 characters plus the null; snprintf would cut a longer
    // one, not overrun.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d] ", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return stamp + std::string(text);
}

std::string printable(std::string_view text, std::size_t most)
{
    const std::string_view shown = text.substr(0, most);
    std::string out;
    out.reserve(shown.size());
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            // Holds the four characters and the null: byte 0x1B becomes \x1B. Bytes from 0x80 up
            // do not come here, so UTF-8 text stays readable.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (shown.size() < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

namespace {

LogTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    LogTime time{};
    // When the time cannot be converted, the line still goes out, stamped with zeros.
    if (const std::tm* local = std::localtime(&now)) {
        time = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                local->tm_hour,        local->tm_min,     local->tm_sec};
    }
    return time;
}

}  // namespace

void hubLog(std::string_view text)
{
    std::cout << logLine(localTimeNow(), text) << std::endl;
}

void hubError(std::string_view text)
{
    std::cerr << logLine(localTimeNow(), text) << std::endl;
}
