// How long a short chat line waits while 64 MiB lines are stored one after
// another on another thread, in a buffer of the default capacity, beside one
// such store and beside what the calls that evict a huge line pay to free it.

#include "BenchHarness.h"
#include "FigureGroups.h"

#include <algorithm>
#include <string>

namespace {

const std::uint32_t DEFAULT_LINES = 100;
const char SHORT_MESSAGE[] = "<carol> a short line beside a huge one!|";
const std::int32_t SHORT_MESSAGE_LENGTH = sizeof SHORT_MESSAGE - 1;
static_assert(SHORT_MESSAGE_LENGTH == 40);
const std::size_t HUGE_LINE_BYTES = std::size_t{64} << 20;
// Runs of huge lines stored one after another, and how many each stores.
// Short lines evict each soon after it is stored, so that few are held at
// once, as the address space requires.
const int HUGE_LINE_RUNS = 9;
const int HUGE_LINES_PER_RUN = 3;

// The longest of as many short-line calls that evict a huge line as a run
// stores huge lines, in seconds: the same statistic as the longest short call
// of a run. For each, a huge line stored by another thread, as in the run
// (freeing a block another processor filled costs more: docs/benchmarks.md), then
// as many short lines as the buffer holds, the last of which evicts it.
double longestEvictingCall(const std::function<void()>& sayShort,
                           const std::function<void()>& sayHuge)
{
    double longest = 0;
    for (int i = 0; i < HUGE_LINES_PER_RUN; ++i) {
        callOnAnotherThread(sayHuge);
        for (std::uint32_t j = 1; j < DEFAULT_LINES; ++j)
            sayShort();
        const double start = now();
        sayShort();
        longest = std::max(longest, now() - start);
    }
    return longest;
}

}  // namespace

bool measureHugeLines()
{
    PluginCopy copy(DEFAULT_LINES, "history.dll");
    if (!startCopy(copy))
        return false;
    const OnPublicMessageFunction onPublicMessage = copy.plugin.onPublicMessage;
    const std::string huge = "<bob> " + std::string(HUGE_LINE_BYTES - 6, 'x') + "|";
    const auto sayShort = [onPublicMessage] {
        onPublicMessage(nullptr, SHORT_MESSAGE, SHORT_MESSAGE_LENGTH);
    };
    const auto sayHuge = [onPublicMessage, &huge] {
        onPublicMessage(nullptr, huge.data(), static_cast<std::int32_t>(huge.size()));
    };
    for (std::uint32_t i = 0; i < DEFAULT_LINES; ++i)
        sayShort();

    std::vector<double> stores;
    const auto storeHugeLines = [&stores, &sayHuge] {
        for (int i = 0; i < HUGE_LINES_PER_RUN; ++i) {
            const double start = now();
            sayHuge();
            stores.push_back(now() - start);
        }
    };
    const double longest = chatWaitDuring(sayShort, storeHugeLines, HUGE_LINE_RUNS).longest;
    std::vector<double> evictions;
    for (int r = 0; r < HUGE_LINE_RUNS; ++r)
        evictions.push_back(longestEvictingCall(sayShort, sayHuge));

    const double store = median(stores);
    const double eviction = median(evictions);
    print("hugeLine.store", store * 1e3, "ms", 2);
    print("hugeLine.longestShortCall", longest * 1e3, "ms", 2);
    print("hugeLine.longestEvictingCall", eviction * 1e3, "ms", 2);
    print("hugeLine.waitBeyondEviction", (longest - eviction) / store, "fraction", 3);
    return true;
}
