#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A local wall-clock moment, as the platform reports it.
struct LocalTime {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t milliseconds;
};

// The current local time. The DLL reads the platform clock; tests and
// benchmarks link a clock of their own so that stamps are predictable.
LocalTime readLocalTime();

// "[dd-mm-yyyy hh:mm:ss.mmm] ": the prefix of every stored line, with room
// reserved for that many bytes more, so that the line can follow it without
// another allocation.
std::string makeLineStamp(const LocalTime& time, std::size_t room = 0);
