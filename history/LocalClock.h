#pragma once

#include <cstdint>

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

// The current local time: the one seam between the store and the platform.
// The store declares it and never defines it; every program links exactly
// one definition: the DLL the platform clock (module/LocalClock.cpp), tests
// and benchmarks a fixed clock (the test_clock library), the fuzzer a
// scattered one of its own, so that stamps are predictable where needed.
LocalTime readLocalTime();
