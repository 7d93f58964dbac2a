#pragma once

#include "history/LineStamp.h"

// What readLocalTime answers in programs linked with the fixed clock.
extern LocalTime fixedLocalTime;
