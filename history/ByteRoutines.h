#pragma once

#include <cstddef>

// The byte work of storing a line and of building a reply: finding the
// protocol terminator "|", which the buffer counts in every line it stores
// and the report escapes, and copying lines into the reply. Every routine
// reads only the bytes of the range it is given and writes only those it is
// asked to.
struct ByteRoutines {
    // The first "|" in [begin, end), or end when there is none.
    const char* (*findTerminator)(const char* begin, const char* end);
    // Copies size bytes to `to`, which must not overlap them; answers the
    // position after the last byte written.
    char* (*copyBytes)(char* to, const char* from, std::size_t size);
};

// Any processor runs these.
extern const ByteRoutines PLAIN_ROUTINES;
// Sixteen bytes at a time; only for a processor with SSE2.
extern const ByteRoutines SSE2_ROUTINES;

bool processorHasSse2();

// The set in use: the SSE2 one where the processor has SSE2, chosen at first
// use. Tests select each set in turn, so that the plain one is checked on any
// machine; the processor must run the set selected.
const ByteRoutines& byteRoutines();
void selectByteRoutines(const ByteRoutines& routines);

// How many "|" [begin, end) holds.
std::size_t countTerminators(const char* begin, const char* end);
