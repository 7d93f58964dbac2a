// Stands in for the SSE2 routines' file in the benchmark's second DLL, so
// that the routine selection there always gives the plain set and the two
// sets can be timed through the DLL side by side.

#include "history/routines/ByteRoutines.h"

extern const ByteRoutines SSE2_ROUTINES = PLAIN_ROUTINES;

bool processorHasSse2()
{
    return false;
}
