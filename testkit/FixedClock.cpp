/*
 * Answers each clock reading from one global that tests can set.
 */
#include "FixedClock.h"

LocalTime fixedLocalTime = {2007, 3, 5, 9, 4, 7, 45};

LocalTime readLocalTime()
{
    return fixedLocalTime;
}
