// Chat beside four threads that reply five times each over 100,000 lines,
// all at once, beside a window as long with no reply running: the noise of
// the machine and of chat itself that no reply can be asked to beat. The
// first wave, until every thread's first reply is sent, is shown beside the
// rest: it is where the repliers first have their blocks.

#include "BenchHarness.h"
#include "FigureGroups.h"

#include <algorithm>

namespace {

const std::uint32_t CONCURRENT_LINES = 100000;
const int CONCURRENT_REPLIERS = 4;
const int REPLIES_EACH = 5;
const int OVERLAP_ROUNDS = 7;

// When the thread's first reply was sent.
DWORD WINAPI replyInTurn(void* context)
{
    askHistory();
    *static_cast<double*>(context) = now();
    for (int r = 1; r < REPLIES_EACH; ++r)
        askHistory();
    return 0;
}

// Four threads replying in turn, all at once; answers when the last of their
// first replies was sent.
double concurrentReplies()
{
    double firstSent[CONCURRENT_REPLIERS] = {};
    HANDLE threads[CONCURRENT_REPLIERS];
    for (int t = 0; t < CONCURRENT_REPLIERS; ++t)
        threads[t] = startThread(replyInTurn, &firstSent[t]);
    WaitForMultipleObjects(CONCURRENT_REPLIERS, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    return *std::max_element(std::begin(firstSent), std::end(firstSent));
}

// One build's rounds.
struct OverlapRounds {
    std::vector<double> during;
    std::vector<double> idle;
    std::vector<double> windows;
    std::vector<double> firstWave;
    std::vector<double> laterWaves;  // the longest after it
};

// One round on a fresh copy of the build.
bool overlapRound(const Build& build, std::vector<ChatCall>& calls, OverlapRounds& rounds)
{
    PluginCopy copy(CONCURRENT_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayInto(copy, LONG_MESSAGE, LONG_MESSAGE_LENGTH);
    for (std::uint32_t i = 0; i < CONCURRENT_LINES; ++i)
        say();
    double start = 0;
    double firstWaveEnd = 0;
    const ChatRound replies = chatDuring(
        say,
        [&start, &firstWaveEnd] {
            start = now();
            firstWaveEnd = concurrentReplies();
        },
        calls);
    rounds.during.push_back(replies.longest);
    rounds.windows.push_back(replies.seconds);
    rounds.firstWave.push_back(longestCallIn(calls, start, firstWaveEnd));
    rounds.laterWaves.push_back(longestCallIn(calls, firstWaveEnd, start + replies.seconds));
    const double window = replies.seconds;
    rounds.idle.push_back(chatDuring(
                              say, [window] { spinFor(window); }, calls)
                              .longest);
    return true;
}

void printOverlap(const Build& build, const OverlapRounds& rounds)
{
    const double longest = median(rounds.during);
    const double quiet = median(rounds.idle);
    print(figureName("overlap", build.name, "window4x5Replies"), median(rounds.windows) * 1e3, "ms",
          2);
    print(figureName("overlap", build.name, "longestDuring4x5Replies"), longest * 1e6, "us");
    print(figureName("overlap", build.name, "longestIdle"), quiet * 1e6, "us");
    print(figureName("overlap", build.name, "overIdle"), longest / quiet, "ratio", 2);
    print(figureName("overlap", build.name, "longestFirstWave"), median(rounds.firstWave) * 1e6,
          "us");
    print(figureName("overlap", build.name, "longestLaterWaves"), median(rounds.laterWaves) * 1e6,
          "us");
    // A stall of the machine lands in some rounds and not others: the spread
    // tells a build's figure from a busy moment's.
    const auto [fewest, most] = std::minmax_element(rounds.during.begin(), rounds.during.end());
    print(figureName("overlap", build.name, "longestDuring4x5Replies.lowest"), *fewest * 1e6, "us");
    print(figureName("overlap", build.name, "longestDuring4x5Replies.highest"), *most * 1e6, "us");
}

}  // namespace

// The builds take turns round by round, each round in a fresh copy and the
// first to go alternating, so that neither inherits the other's address space
// every time and a busy moment of the machine falls on both.
bool measureConcurrent()
{
    std::vector<Build> builds{{"history.dll", "ours", "baseline"}};
    if (otherDll != nullptr)
        builds.push_back({otherDll, "other", "otherBaseline"});
    std::vector<OverlapRounds> rounds(builds.size());
    std::vector<ChatCall> calls;
    calls.reserve(MOST_CHAT_CALLS);
    for (int r = 0; r < OVERLAP_ROUNDS; ++r) {
        for (std::size_t turn = 0; turn < builds.size(); ++turn) {
            const std::size_t b = (turn + static_cast<std::size_t>(r)) % builds.size();
            if (!overlapRound(builds[b], calls, rounds[b]))
                return false;
        }
    }
    for (std::size_t b = 0; b < builds.size(); ++b)
        printOverlap(builds[b], rounds[b]);
    return true;
}
