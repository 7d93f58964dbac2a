#pragma once

#include "history/LocalTime.h"

// The platform's local time now, that a line being stored is stamped with.
LocalTime localTimeNow();
