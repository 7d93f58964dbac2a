// Chat beside four threads that reply five times each over 100,000 lines,
// all at once, beside a window as long with no reply running: the noise of
// the machine and of chat itself that no reply can be asked to beat; and
// beside four threads doing what those replies ask of the platform, a new
// block each, the reply's bytes copied into it, and the block freed. The
// first wave, until every thread's first reply is sent, is shown beside the
// rest: it is where the repliers first have their blocks.

#include "BenchHarness.h"
#include "FigureGroups.h"
#include "Floors.h"

#include <algorithm>

namespace {

const std::uint32_t CONCURRENT_LINES = 100000;
const int CONCURRENT_REPLIERS = 4;
const int REPLIES_EACH = 5;
const int OVERLAP_ROUNDS = 7;

// Four threads that reply in turn, all at once, once they are let go. The
// hub's threads exist before anyone asks for the history: the repliers are
// started before chat is timed, so that what Wine does to make a thread
// (its stack mapped, every DLL told) does not pass for the replies' cost.
// The floor's repliers do what a reply asks of the platform instead: the
// reply's bytes copied into a new block, and the block freed.
struct Repliers {
    explicit Repliers(const std::string* floorReply) : floorReply(floorReply) {}
    const std::string* floorReply;  // null for the plugin's own replies
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    double firstSent[CONCURRENT_REPLIERS] = {};
    HANDLE threads[CONCURRENT_REPLIERS] = {};
};

struct ReplierTurn {
    Repliers* repliers;
    int index;
};

void replyOnce(const Repliers& repliers)
{
    if (repliers.floorReply == nullptr)
        askHistory();
    else
        allocateAndCopy(*repliers.floorReply);
}

// When the thread's first reply was sent.
DWORD WINAPI replyInTurn(void* context)
{
    const ReplierTurn turn = *static_cast<ReplierTurn*>(context);
    WaitForSingleObject(turn.repliers->go, INFINITE);
    replyOnce(*turn.repliers);
    turn.repliers->firstSent[turn.index] = now();
    for (int r = 1; r < REPLIES_EACH; ++r)
        replyOnce(*turn.repliers);
    return 0;
}

void startRepliers(Repliers& repliers, ReplierTurn (&turns)[CONCURRENT_REPLIERS])
{
    for (int t = 0; t < CONCURRENT_REPLIERS; ++t) {
        turns[t] = {&repliers, t};
        repliers.threads[t] = startThread(replyInTurn, &turns[t]);
    }
}

// Lets the repliers go and waits for them; answers when the last of their
// first replies was sent.
double concurrentReplies(Repliers& repliers)
{
    SetEvent(repliers.go);
    WaitForMultipleObjects(CONCURRENT_REPLIERS, repliers.threads, TRUE, INFINITE);
    for (HANDLE thread : repliers.threads)
        CloseHandle(thread);
    CloseHandle(repliers.go);
    return *std::max_element(std::begin(repliers.firstSent), std::end(repliers.firstSent));
}

// One build's rounds.
struct OverlapRounds {
    std::vector<double> during;
    std::vector<double> idle;
    std::vector<double> windows;
    std::vector<double> firstWave;
    std::vector<double> laterWaves;  // the longest after it
    std::vector<double> floor;  // beside the floor's repliers
};

// The longest chat call while the repliers run, and where their first wave
// ends.
struct RepliersRun {
    ChatRound chat;
    double start;
    double firstWaveEnd;
};

RepliersRun chatBesideRepliers(const std::function<void()>& say, const std::string* floorReply,
                               std::vector<ChatCall>& calls)
{
    Repliers repliers(floorReply);
    ReplierTurn turns[CONCURRENT_REPLIERS];
    startRepliers(repliers, turns);
    RepliersRun run = {};
    run.chat = chatDuring(
        say,
        [&run, &repliers] {
            run.start = now();
            run.firstWaveEnd = concurrentReplies(repliers);
        },
        calls);
    return run;
}

// One round on a fresh copy of the build.
bool overlapRound(const Build& build, std::vector<ChatCall>& calls, OverlapRounds& rounds)
{
    PluginCopy copy(CONCURRENT_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayInto(copy, LONG_MESSAGE, LONG_MESSAGE_LENGTH);
    for (std::uint32_t i = 0; i < CONCURRENT_LINES; ++i)
        say();
    std::string reply;
    if (!replyOf(CONCURRENT_LINES, reply))
        return false;
    const RepliersRun replies = chatBesideRepliers(say, nullptr, calls);
    rounds.during.push_back(replies.chat.longest);
    rounds.windows.push_back(replies.chat.seconds);
    rounds.firstWave.push_back(longestCallIn(calls, replies.start, replies.firstWaveEnd));
    rounds.laterWaves.push_back(
        longestCallIn(calls, replies.firstWaveEnd, replies.start + replies.chat.seconds));
    rounds.floor.push_back(chatBesideRepliers(say, &reply, calls).chat.longest);
    const double window = replies.chat.seconds;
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
    print(figureName("overlap", build.floor, "longestDuring4x5Copies"), median(rounds.floor) * 1e6,
          "us");
    print(figureName("overlap", build.name, "overFloor"), longest / median(rounds.floor), "ratio",
          2);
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
