// Chat throughput and the history command over a full buffer of 10,000
// 53-byte lines, and the reply of the default 100 lines, each beside floors
// of the same platform calls in the same run.

#include "BenchHarness.h"
#include "FigureGroups.h"
#include "Floors.h"

#include <atomic>

namespace {

const std::uint32_t STORED_LINES = 10000;
const std::uint32_t DEFAULT_LINES = 100;
const int REPETITIONS = 7;
const int MESSAGES_PER_THREAD = 40000;
// A short reply takes microseconds, so each of its repetitions times many.
const int SHORT_REPLIES_PER_REPETITION = 1000;

// What every thread of a timed run shares.
struct Start {
    const std::function<void()>& call;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
};

DWORD WINAPI callShare(void* context)
{
    Start& start = *static_cast<Start*>(context);
    ++start.ready;
    while (!start.go)
        SwitchToThread();
    for (int i = 0; i < MESSAGES_PER_THREAD; ++i)
        start.call();
    return 0;
}

// Seconds from releasing the threads, all started and waiting, until the
// last one is done with its share of calls.
double timeThreads(int threads, const std::function<void()>& call)
{
    Start start{call};
    std::vector<HANDLE> workers;
    for (int t = 0; t < threads; ++t)
        workers.push_back(startThread(callShare, &start));
    while (start.ready < threads)
        SwitchToThread();
    const double begin = now();
    start.go = true;
    WaitForMultipleObjects(static_cast<DWORD>(workers.size()), workers.data(), TRUE, INFINITE);
    const double seconds = now() - begin;
    for (HANDLE worker : workers)
        CloseHandle(worker);
    return seconds;
}

// Lines per second, the median of the repetitions.
double throughput(int threads, const std::function<void()>& call)
{
    std::vector<double> rates;
    for (int r = 0; r < REPETITIONS; ++r)
        rates.push_back(threads * static_cast<double>(MESSAGES_PER_THREAD) /
                        timeThreads(threads, call));
    return median(rates);
}

// The reply beside a fresh block, one copy and a free, and beside each copy
// into a block written before; microseconds.
void printReplyAndFloors(const char* group, const Build& build, const std::string& reply,
                         int repetitions, int callsEach, int decimals)
{
    print(figureName(group, build.name, "bytes"), static_cast<double>(reply.size()), "bytes", 0);
    print(figureName(group, build.name), medianSeconds(repetitions, askHistory, callsEach) * 1e6,
          "us", decimals);
    print(figureName(group, build.floor, "allocAndCopy"),
          medianSeconds(
              repetitions, [&reply] { allocateAndCopy(reply); }, callsEach) *
              1e6,
          "us", decimals);
    print(figureName(group, build.floor, "repMovsb"),
          warmCopySeconds(repMovsb, reply, repetitions, callsEach) * 1e6, "us", decimals);
    print(figureName(group, build.floor, "memcpy"),
          warmCopySeconds(msvcrtMemcpy, reply, repetitions, callsEach) * 1e6, "us", decimals);
}

bool measureLongHistory(const Build& build)
{
    PluginCopy copy(STORED_LINES, build.dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayInto(copy, CHAT_MESSAGE, MESSAGE_LENGTH);
    for (std::uint32_t i = 0; i < STORED_LINES; ++i)
        say();

    BaselineStore baseline(STORED_LINES);
    const auto baselineSay = [&baseline] {
        baseline.capture(CHAT_MESSAGE, static_cast<std::size_t>(MESSAGE_LENGTH));
    };
    for (std::uint32_t i = 0; i < STORED_LINES; ++i)
        baselineSay();

    print(figureName("chat", build.name, "threads1"), throughput(1, say), "lines/s");
    print(figureName("chat", build.floor, "threads1"), throughput(1, baselineSay), "lines/s");
    print(figureName("chat", build.name, "threads8"), throughput(8, say), "lines/s");
    print(figureName("chat", build.floor, "threads8"), throughput(8, baselineSay), "lines/s");

    std::string reply;
    if (!replyOf(STORED_LINES, reply))
        return false;
    printReplyAndFloors("reply", build, reply, REPLY_REPETITIONS, 1, 1);
    const ChatWait wait = chatWaitDuring(say, askHistory);
    print(figureName("chat", build.name, "longestWaitDuringReply"), wait.longest * 1e6, "us");
    print(figureName("chat", build.name, "waitDuringReply"), wait.fraction, "fraction", 3);
    const ChatWait floor =
        chatWaitDuring(baselineSay, [&baseline, &reply] { baseline.reply(reply); });
    print(figureName("chat", build.floor, "longestWaitDuringReply"), floor.longest * 1e6, "us");
    print(figureName("chat", build.floor, "waitDuringReply"), floor.fraction, "fraction", 3);
    return true;
}

// The reply most users get, of lines as long as the buffer benchmark's and
// of 80-byte ones.
bool measureDefaultHistory(const Build& build)
{
    const struct {
        const char* group;
        const char* message;
        std::int32_t length;
    } kinds[] = {{"reply100", CHAT_MESSAGE, MESSAGE_LENGTH},
                 {"reply100long", LONG_MESSAGE, LONG_MESSAGE_LENGTH}};
    for (const auto& kind : kinds) {
        PluginCopy copy(DEFAULT_LINES, build.dll);
        if (!startCopy(copy))
            return false;
        for (std::uint32_t i = 0; i < DEFAULT_LINES; ++i)
            copy.plugin.onPublicMessage(nullptr, kind.message, kind.length);
        std::string reply;
        if (!replyOf(DEFAULT_LINES, reply))
            return false;
        printReplyAndFloors(kind.group, build, reply, REPLY_REPETITIONS,
                            SHORT_REPLIES_PER_REPETITION, 3);
    }
    return true;
}

}  // namespace

bool measureChat()
{
    return measureEachBuild(measureLongHistory);
}

bool measureReply100()
{
    return measureEachBuild(measureDefaultHistory);
}
