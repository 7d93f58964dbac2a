// The history buffer beside two yardsticks: a plain copy of the reply's bytes
// (the floor no reply can beat) and a buffer as it might first be written,
// with a deque of strings and string streams. Every line is stamped with one
// fixed time, so every stamp costs the same.

#include "history/HistoryBuffer.h"
#include "history/ReplyText.h"
#include "history/HistoryView.h"

#include "testkit/AppendLine.h"
#include "testkit/ExpectedTexts.h"
#include "testkit/FixedTime.h"
#include "testkit/ReplyString.h"
#include "testkit/ScopedBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace {

// 53 bytes; with its 26-byte stamp each stored line is 79 bytes, 80 in the
// reply with its line feed.
const char CHAT_LINE[] = "<alice> did anyone catch the notes for the new build?";

// A buffer as it might first be written. It answers the same bytes as ours
// (main checks that), so the two do the same work.
class NaiveBuffer {
public:
    explicit NaiveBuffer(std::size_t capacity) : capacity_(capacity) {}

    void append(const char* line)
    {
        const LocalTime& time = FIXED_TIME;
        std::ostringstream stamp;
        stamp << std::setfill('0') << '[' << std::setw(2) << time.day << '-' << std::setw(2)
              << time.month << '-' << time.year << ' ' << std::setw(2) << time.hour << ':'
              << std::setw(2) << time.minute << ':' << std::setw(2) << time.second << '.'
              << std::setw(3) << time.milliseconds << "] ";
        lines_.push_back(stamp.str() + line);
        if (lines_.size() > capacity_)
            lines_.pop_front();
    }

    void setCapacity(std::size_t capacity)
    {
        capacity_ = capacity;
        while (lines_.size() > capacity_)
            lines_.pop_front();
    }

    std::string reply() const
    {
        std::ostringstream out;
        out << BANNER;
        if (lines_.empty()) {
            out << EMPTY_TEXT;
            return out.str();
        }
        out << "Here are the last " << lines_.size() << " lines of mainchat.";
        for (const std::string& line : lines_) {
            out << '\n';
            std::size_t from = 0;
            for (std::size_t terminator; (terminator = line.find('|', from)) != std::string::npos;
                 from = terminator + 1)
                out.write(line.data() + from, static_cast<std::streamsize>(terminator - from))
                    << "&#124;";
            out.write(line.data() + from, static_cast<std::streamsize>(line.size() - from));
        }
        out << '|';
        return out.str();
    }

private:
    std::size_t capacity_;
    std::deque<std::string> lines_;
};

std::uint32_t lineCount(const benchmark::State& state)
{
    return static_cast<std::uint32_t>(state.range(0));
}

std::unique_ptr<ScopedBuffer> fullBuffer(std::uint32_t capacity)
{
    auto buffer = std::make_unique<ScopedBuffer>();
    setCapacity(*buffer, capacity);
    for (std::uint32_t i = 0; i < capacity; ++i)
        appendLine(*buffer, CHAT_LINE, FIXED_TIME);
    return buffer;
}

std::unique_ptr<NaiveBuffer> fullNaiveBuffer(std::uint32_t capacity)
{
    auto naive = std::make_unique<NaiveBuffer>(capacity);
    for (std::uint32_t i = 0; i < capacity; ++i)
        naive->append(CHAT_LINE);
    return naive;
}

// Every append into a full buffer evicts, inserts and stamps.
void appendLine_full(benchmark::State& state)
{
    const auto buffer = fullBuffer(lineCount(state));
    for (auto _ : state)
        appendLine(*buffer, CHAT_LINE, FIXED_TIME);
    state.SetItemsProcessed(state.iterations());
}

void naiveAppend_full(benchmark::State& state)
{
    const auto naive = fullNaiveBuffer(lineCount(state));
    for (auto _ : state)
        naive->append(CHAT_LINE);
    state.SetItemsProcessed(state.iterations());
}

const std::uint32_t TRIM_FROM = 100000;
const std::uint32_t TRIM_TO = 10;

void setCapacity_trim(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = fullBuffer(TRIM_FROM);
        state.ResumeTiming();
        setCapacity(*buffer, TRIM_TO);
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
}

void naiveSetCapacity_trim(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto naive = fullNaiveBuffer(TRIM_FROM);
        state.ResumeTiming();
        naive->setCapacity(TRIM_TO);
        state.PauseTiming();
        naive.reset();
        state.ResumeTiming();
    }
}

void buildReply_lines(benchmark::State& state)
{
    const auto buffer = fullBuffer(lineCount(state));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = replyString(*buffer);
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// What the command handler does with no lock held: the reply written from a
// view into a block it allocated for it.
void writeReply_lines(benchmark::State& state)
{
    const auto buffer = fullBuffer(lineCount(state));
    HistoryView view;
    openView(*buffer, view);
    const std::size_t size = replySize(view);
    std::string block(size, '\0');
    for (auto _ : state) {
        writeReply(view, &block[0], size);
        benchmark::ClobberMemory();
    }
    closeView(*buffer, view);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void naiveReply_lines(benchmark::State& state)
{
    const auto naive = fullNaiveBuffer(lineCount(state));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string reply = naive->reply();
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The floor: the reply's bytes, already in one block, copied into another
// block that is already there.
void memcpyFloor_lines(benchmark::State& state)
{
    const std::string source = replyString(*fullBuffer(lineCount(state)));
    std::string target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&target[0], source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// What no reply can avoid: reading every record in turn.
void recordWalk_lines(benchmark::State& state)
{
    const auto buffer = fullBuffer(lineCount(state));
    HistoryView view;
    openView(*buffer, view);
    for (auto _ : state) {
        std::size_t bytes = 0;
        forEachRecord(view, [&bytes](const HistoryRecord& record) { bytes += record.size; });
        benchmark::DoNotOptimize(bytes);
    }
    closeView(*buffer, view);
}

// 10,000 shows where the buffer outgrows the caches.
BENCHMARK(appendLine_full)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(naiveAppend_full)->Arg(100)->Arg(10000)->Arg(100000);
BENCHMARK(setCapacity_trim)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(naiveSetCapacity_trim)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(buildReply_lines)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(writeReply_lines)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(naiveReply_lines)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(memcpyFloor_lines)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(recordWalk_lines)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A baseline that answered other bytes would be measuring other work.
bool naiveStoreAnswersTheSameBytes()
{
    const char* const lines[] = {CHAT_LINE, "<bob> a | inside", "<carol> ||"};
    ScopedBuffer buffer;
    NaiveBuffer naive(2);
    setCapacity(buffer, 2);
    if (replyString(buffer) != naive.reply())
        return false;
    for (const char* line : lines) {
        appendLine(buffer, line, FIXED_TIME);
        naive.append(line);
    }
    return replyString(buffer) == naive.reply();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!naiveStoreAnswersTheSameBytes()) {
        std::fprintf(stderr, "the naive buffer no longer answers what the history buffer does\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
