#pragma once

#include "history/LocalTime.h"

#include <string>

// The time tests and benchmarks stamp lines with where the time is not what
// they look at, and the stamp it gives.
constexpr LocalTime FIXED_TIME = {2007, 3, 5, 9, 4, 7, 45};
inline const std::string FIXED_STAMP = "[05-03-2007 09:04:07.045] ";
