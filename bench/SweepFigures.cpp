// Over buffers of 100 to 1,000,000 80-byte lines: the reply beside its
// floors, the longest chat call while it is built beside as long a window
// with no reply running, and the memory the lines take once a reply has been
// sent. One row a buffer size, this build's and, when given, the other's.

#include "BenchHarness.h"
#include "FigureGroups.h"
#include "Floors.h"

#include <algorithm>
#include <cstdio>

namespace {

const std::uint32_t SWEPT_LINES[] = {100, 1000, 10000, 100000, 1000000};

// One buffer size's figures, on one DLL. Times in microseconds, memory in
// bytes.
struct BufferFigures {
    double reply;
    double freshFloor;  // a new block of the reply's size, one copy, freed
    double warmFloor;  // one copy into a block written before, by rep movsb
    double memcpyFloor;  // the same by the C runtime's memcpy
    double wait;
    double waitFloor;
    double idle;  // the longest chat call in as long a window, no reply running
    double stored;  // the first `lines` lines stored
    double memory;  // the same once a reply has been sent
    double evictionGrowth;  // as many again, every one evicting
    double baselineMemory;
};

// Large buffers take long to fill and reply to: fewer repetitions of them,
// and more calls in each repetition of a short reply.
int repetitionsFor(std::uint32_t lines)
{
    return lines <= 10000 ? REPLY_REPETITIONS : lines <= 100000 ? 9 : 5;
}

int callsEachFor(std::uint32_t lines)
{
    return static_cast<int>(std::max<std::uint32_t>(1, 100000 / lines));
}

void measureMemory(std::uint32_t lines, const std::function<void()>& say, BufferFigures& figures)
{
    const double empty = committedPrivateBytes();
    for (std::uint32_t i = 0; i < lines; ++i)
        say();
    figures.stored = committedPrivateBytes() - empty;
    // The host keeps nothing of this reply: whatever stays committed is the
    // DLL's, such as a block it keeps for the next reply.
    askHistory();
    figures.memory = committedPrivateBytes() - empty;
    figures.evictionGrowth = committedBy(lines, say);
}

bool measureBuffer(const char* dll, std::uint32_t lines, BufferFigures& figures)
{
    PluginCopy copy(lines, dll);
    if (!startCopy(copy))
        return false;
    const std::function<void()> say = sayInto(copy, LONG_MESSAGE, LONG_MESSAGE_LENGTH);
    measureMemory(lines, say, figures);
    BaselineStore baseline(lines);
    const auto baselineSay = [&baseline] {
        baseline.capture(LONG_MESSAGE, static_cast<std::size_t>(LONG_MESSAGE_LENGTH));
    };
    figures.baselineMemory = committedBy(lines, baselineSay);

    std::string reply;
    if (!replyOf(lines, reply))
        return false;
    const int repetitions = repetitionsFor(lines);
    const int callsEach = callsEachFor(lines);
    figures.reply = medianSeconds(repetitions, askHistory, callsEach) * 1e6;
    figures.freshFloor = medianSeconds(
                             repetitions, [&reply] { allocateAndCopy(reply); }, callsEach) *
                         1e6;
    figures.warmFloor = warmCopySeconds(repMovsb, reply, repetitions, callsEach) * 1e6;
    figures.memcpyFloor = warmCopySeconds(msvcrtMemcpy, reply, repetitions, callsEach) * 1e6;
    figures.wait = chatWaitDuring(say, askHistory, repetitions).longest * 1e6;
    const double replySeconds = figures.reply / 1e6;
    figures.idle = chatWaitDuring(
                       say, [replySeconds] { spinFor(replySeconds); }, repetitions)
                       .longest *
                   1e6;
    figures.waitFloor =
        chatWaitDuring(
            baselineSay, [&baseline, &reply] { baseline.reply(reply); }, repetitions)
            .longest *
        1e6;
    return true;
}

void printRowHeader()
{
    std::printf("%-14s %9s %10s %10s %10s %10s %10s %11s %10s %12s %12s %12s %12s %12s\n", "row",
                "lines", "replyUs", "freshUs", "warmUs", "memcpyUs", "waitUs", "waitFloorUs",
                "idleUs", "storedB", "memoryB", "growthB", "baselineB", "textB");
}

void printRow(const char* name, std::uint32_t lines, const BufferFigures& figures)
{
    // The floor of the memory: the stored stamps and lines alone.
    const double text = static_cast<double>(lines) * (STAMP_LENGTH + LONG_MESSAGE_LENGTH - 1);
    std::printf("%-14s %9u %10.2f %10.2f %10.2f %10.2f %10.2f %11.2f %10.2f %12.0f %12.0f "
                "%12.0f %12.0f %12.0f\n",
                name, static_cast<unsigned>(lines), figures.reply, figures.freshFloor,
                figures.warmFloor, figures.memcpyFloor, figures.wait, figures.waitFloor,
                figures.idle, figures.stored, figures.memory, figures.evictionGrowth,
                figures.baselineMemory, text);
}

}  // namespace

bool measureBufferRows()
{
    printRowHeader();
    for (const std::uint32_t lines : SWEPT_LINES) {
        BufferFigures figures{};
        if (!measureBuffer("history.dll", lines, figures))
            return false;
        printRow("sweep", lines, figures);
        if (otherDll == nullptr)
            continue;
        if (!measureBuffer(otherDll, lines, figures))
            return false;
        printRow("sweep.other", lines, figures);
    }
    return true;
}
