#pragma once

#include "history/HistoryBuffer.h"

#include <cstddef>

// The byte work done for every stored line: finding the protocol terminator
// "|", which the buffer counts in each line it stores, and writing the lines
// into a reply, where every "|" is escaped. Every routine reads only the
// bytes of the range or the stored texts it is given.
struct ByteRoutines {
    // The first "|" in [begin, end), or end when there is none.
    const char* (*findTerminator)(const char* begin, const char* end);
    // The entries from first on as a reply lists them (see putReportLines);
    // answers the position after the last byte written.
    char* (*putLines)(char* at, const HistoryEntry* first);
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
