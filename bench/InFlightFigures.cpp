// Four threads replying over and over, so that replies overlap the whole
// time, over a history that grows by 10 lines before each new one. The
// process's committed memory is read in SendTo, while the reply's block is
// held and those of the others may be: the most committed over what the
// lines alone took, in replies' sizes and in MiB, and how many of the
// replies asked for were sent, which at 1.5 and 2 million lines a 32-bit
// address space decides.

#include "BenchHarness.h"
#include "FigureGroups.h"
#include "Floors.h"

#include <algorithm>
#include <atomic>

namespace {

const int IN_FLIGHT = 4;
const int REPLIES_EACH = 5;
const int LINES_BEFORE_EACH = 10;
const std::uint32_t MEASURED_LINES[] = {300000, 1000000, 1500000, 2000000};

// What the replying threads and the host's SendTo share.
struct InFlight {
    std::function<void()> say;
    std::atomic<int> sent{0};
    std::atomic<std::size_t> replyBytes{0};
    double mostCommitted = 0;  // under `lock`
    CRITICAL_SECTION lock;
};

InFlight* inFlight = nullptr;

void measureInSendTo(void*, std::string_view text)
{
    const double committed = committedPrivateBytes();
    ++inFlight->sent;
    inFlight->replyBytes = std::max(inFlight->replyBytes.load(), text.size());
    EnterCriticalSection(&inFlight->lock);
    inFlight->mostCommitted = std::max(inFlight->mostCommitted, committed);
    LeaveCriticalSection(&inFlight->lock);
}

DWORD WINAPI replyInTurn(void*)
{
    for (int r = 0; r < REPLIES_EACH; ++r) {
        for (int i = 0; i < LINES_BEFORE_EACH; ++i)
            inFlight->say();
        askHistory();
    }
    return 0;
}

bool measureAt(const Build& build, std::uint32_t lines)
{
    PluginCopy copy(lines + IN_FLIGHT * REPLIES_EACH * LINES_BEFORE_EACH, build.dll);
    if (!startCopy(copy))
        return false;
    InFlight figures;
    figures.say = sayInto(copy, LONG_MESSAGE, LONG_MESSAGE_LENGTH);
    InitializeCriticalSection(&figures.lock);
    for (std::uint32_t i = 0; i < lines; ++i)
        figures.say();
    const double before = committedPrivateBytes();
    inFlight = &figures;
    host.sendTo = measureInSendTo;
    HANDLE threads[IN_FLIGHT];
    for (HANDLE& thread : threads)
        thread = startThread(replyInTurn, nullptr);
    WaitForMultipleObjects(IN_FLIGHT, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    inFlight = nullptr;
    DeleteCriticalSection(&figures.lock);

    const std::string what = "lines" + std::to_string(lines);
    const double over = figures.sent > 0 ? figures.mostCommitted - before : 0;
    if (figures.replyBytes > 0)
        print(figureName("inflight", build.name, (what + ".mostOverBefore").c_str()),
              over / static_cast<double>(figures.replyBytes), "replies", 2);
    print(figureName("inflight", build.name, (what + ".mostOverBeforeMiB").c_str()),
          over / (1 << 20), "MiB");
    print(figureName("inflight", build.name, (what + ".sent").c_str()), figures.sent, "replies", 0);
    print(figureName("inflight", build.name, (what + ".asked").c_str()), IN_FLIGHT * REPLIES_EACH,
          "replies", 0);
    return true;
}

bool measureInFlightReplies(const Build& build)
{
    for (const std::uint32_t lines : MEASURED_LINES)
        if (!measureAt(build, lines))
            return false;
    return true;
}

}  // namespace

bool measureInFlight()
{
    return measureEachBuild(measureInFlightReplies);
}
