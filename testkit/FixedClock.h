#pragma once

#include "history/LocalClock.h"

// What readLocalTime answers in programs linked with the fixed clock.
extern LocalTime fixedLocalTime;
