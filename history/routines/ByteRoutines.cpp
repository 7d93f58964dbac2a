#include "ByteRoutines.h"

#include "ReportLines.h"

#include <algorithm>
#include <atomic>

namespace {

const char* findTerminatorPlain(const char* begin, const char* end)
{
    return std::find(begin, end, '|');
}

char* putLinesPlain(char* at, const HistoryEntry* first)
{
    return putReportLines(at, first, copyBytes, findTerminatorPlain);
}

// Null until the first use, which may come on any thread. Constant-initialised,
// so it is there before anything in the module runs.
std::atomic<const ByteRoutines*> selected{nullptr};

}  // namespace

extern const ByteRoutines PLAIN_ROUTINES = {findTerminatorPlain, putLinesPlain};

const ByteRoutines& byteRoutines()
{
    const ByteRoutines* routines = selected.load(std::memory_order_relaxed);
    if (routines == nullptr) {
        // CPUID is slow (a hypervisor traps it), so it is asked once; threads
        // that race here all store the same answer.
        routines = processorHasSse2() ? &SSE2_ROUTINES : &PLAIN_ROUTINES;
        selected.store(routines, std::memory_order_relaxed);
    }
    return *routines;
}

void selectByteRoutines(const ByteRoutines& routines)
{
    selected.store(&routines, std::memory_order_relaxed);
}

std::size_t countTerminators(const char* begin, const char* end)
{
    const auto find = byteRoutines().findTerminator;
    std::size_t count = 0;
    for (const char* at = find(begin, end); at != end; at = find(at + 1, end))
        ++count;
    return count;
}
