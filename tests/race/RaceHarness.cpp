// Several writers, several readers and a thread that changes the capacity,
// on one buffer, for a fixed time, built natively under ThreadSanitizer and
// AddressSanitizer. Writers store numbered lines as the plugin does, some
// long enough for a chunk of their own, with chunks from the stock; readers
// build replies as the plugin does (a short one under the lock, a long one
// from a view, in the block kept from another reply) and check each one,
// then keep its block for the next: its header counts its lines, and each
// writer's lines in it are whole and numbered one after another. Lowering
// the capacity gives the kept block back, as the dialog does.
//
// Before that run, the reply blocks in the pattern a hub has, with every
// block counted: a small reply, then larger ones, must reuse the block kept;
// four replies in flight while lines are added must hold no block besides
// their own; replies of many sizes ending at once must each keep or free
// their block without touching one another's. After it, once the history is cleared and the kept block given
// back, no byte may still be held.
//
// Its check builds plant a fault each and must be caught: a chunk freed
// (HISTORY_CHECK_FREE_AT_ONCE) or put back in stock (HISTORY_CHECK_STOCK_AT_ONCE)
// while a reply may read it, the kept block handed on while a reply still
// writes it (HISTORY_CHECK_SHARE_KEPT_REPLY), the block kept first kept over
// a larger one (HISTORY_CHECK_KEEP_STALE_REPLY), and a kept block that fits
// no reply left kept while a new one is had
// (HISTORY_CHECK_KEEP_UNFITTING_REPLY).
//
// Usage: race_harness [seconds]   (default 10); answers 0 when every reply
// checked out.

#include "history/HistoryBuffer.h"
#include "history/ReplyBuilder.h"
#include "testkit/FixedTime.h"
#include "tests/reliability/FailingAllocator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

const int WRITERS = 4;
const int READERS = 4;
const std::uint32_t MOST_LINES = 3000;
// One line in this many is long enough for a chunk of its own.
const unsigned LONG_EVERY = 97;
const std::size_t LONG_LINE_BYTES = 3 * CHUNK_BYTES;

std::mutex historyLock;
HistoryBuffer buffer;
KeptReply kept;
std::atomic<bool> stop{false};
std::atomic<bool> failed{false};
std::atomic<unsigned long> repliesChecked{0};

// Holds the lock for its lifetime; the token the buffer's functions ask for.
struct HarnessLock : LockedBuffer {
    HarnessLock() : LockedBuffer(::buffer) {}
    const std::lock_guard<std::mutex> hold{historyLock};
};

// Runs one buffer operation under the lock, then frees what it released.
template <typename Operation>
void underLock(Operation operation)
{
    ChunkList released;
    {
        const HarnessLock lock;
        operation(lock);
        released = takeReleased(buffer.pool);
    }
    releaseChunks(released);
}

// Writer w's line number n: its bytes follow from w and n alone.
std::string lineOf(int writer, unsigned number)
{
    std::string line = "<w" + std::to_string(writer) + "> " + std::to_string(number) + " ";
    const std::size_t padding = number % LONG_EVERY == 0 ? LONG_LINE_BYTES : number % 90;
    line.append(padding, static_cast<char>(number % 2 == 0 ? '|' : 'a' + number % 26));
    return line;
}

void fail(const std::string& why)
{
    if (!failed.exchange(true))
        std::fprintf(stderr, "race_harness: %s\n", why.c_str());
}

void write(int writer)
{
    for (unsigned number = 0; !stop; ++number) {
        const std::string line = lineOf(writer, number);
        if (!appendLine(
                line.data(), line.size(), [](auto operation) { underLock(operation); },
                [] { return FIXED_TIME; })) {
            fail("a line could not be stored");
            return;
        }
    }
}

std::string unescaped(const std::string& reply, std::size_t from, std::size_t to)
{
    const std::string escape = "&#124;";
    std::string text;
    while (from < to) {
        if (reply.compare(from, escape.size(), escape) == 0) {
            text += '|';
            from += escape.size();
        } else {
            text += reply[from++];
        }
    }
    return text;
}

// The reply's lines, unescaped, each checked against what its writer sent.
void checkReply(const std::string& reply)
{
    if (reply.find("There are currently no recorded chatter") != std::string::npos) {
        ++repliesChecked;
        return;
    }
    const std::string header = "Here are the last ";
    const std::size_t start = reply.find(header);
    if (start == std::string::npos || reply.back() != '|')
        return fail("a reply without its header or its terminator");
    const unsigned long count = std::strtoul(reply.c_str() + start + header.size(), nullptr, 10);
    long last[WRITERS];
    for (long& number : last)
        number = -1;
    unsigned long lines = 0;
    for (std::size_t at = reply.find('\n', start); at != std::string::npos;) {
        const std::size_t next = reply.find('\n', at + 1);
        const std::size_t end = next == std::string::npos ? reply.size() - 1 : next;
        const std::string text = unescaped(reply, at + 1 + FIXED_STAMP.size(), end);
        const int writer = text.size() > 3 ? text[2] - '0' : -1;
        if (writer < 0 || writer >= WRITERS)
            return fail("a line from no writer: " + text.substr(0, 40));
        const auto number = static_cast<unsigned>(std::strtoul(text.c_str() + 5, nullptr, 10));
        if (last[writer] >= 0 && number != static_cast<unsigned>(last[writer]) + 1)
            return fail("writer " + std::to_string(writer) + "'s lines out of sequence");
        if (text != lineOf(writer, number))
            return fail("a line not as its writer sent it: " + text.substr(0, 40));
        last[writer] = number;
        ++lines;
        at = next;
    }
    if (lines != count)
        return fail("a header of " + std::to_string(count) + " lines over " +
                    std::to_string(lines));
    if (count > MOST_LINES)
        return fail("more lines than any capacity");
    ++repliesChecked;
}

void read()
{
    while (!stop && !failed) {
        std::size_t size = 0;
        ReplyBlock* const block = buildReply(
            kept, [](auto operation) { underLock(operation); }, REPLY_TOO_LONG - 1, size);
        if (block == nullptr)
            return fail("no block for a reply");
        if (block->bytes()[size] != '\0')
            return fail("a reply without its NUL");
        checkReply(std::string(block->bytes(), size));
        keepReply(kept, block);
    }
}

// Reply blocks, in the pattern a hub has.

const char PATTERN_LINE[] = "<p> a line of the history as it grows from empty, some 60 bytes";
const std::uint32_t PATTERN_CAPACITY = 1000000;
// Lines of a reply of some 5,000 bytes, and some 1 MB.
const int SMALL_LINES = 60;
const int LARGE_LINES = 11000;
const int IN_FLIGHT = 4;
const int WAVES = 4;

void sayPattern(int lines)
{
    for (int i = 0; i < lines; ++i)
        appendLine(
            PATTERN_LINE, sizeof PATTERN_LINE - 1, [](auto operation) { underLock(operation); },
            [] { return FIXED_TIME; });
}

ReplyBlock* patternReply()
{
    std::size_t size = 0;
    ReplyBlock* const block = buildReply(
        kept, [](auto operation) { underLock(operation); }, REPLY_TOO_LONG - 1, size);
    if (block == nullptr)
        fail("no block for a reply");
    return block;
}

// A small reply ends before a larger one that overlapped it, then replies
// come one after another, each a line longer: the larger block serves them
// all.
void checkReuse()
{
    sayPattern(SMALL_LINES);
    ReplyBlock* const small = patternReply();
    sayPattern(LARGE_LINES);
    ReplyBlock* const large = patternReply();
    keepReply(kept, small);
    keepReply(kept, large);
    const unsigned long before = allocationsMade();
    for (int r = 0; r < 10; ++r) {
        sayPattern(1);
        keepReply(kept, patternReply());
    }
    if (allocationsMade() != before)
        fail("replies after a larger one had fresh blocks: the smaller block was kept");
}

// Waits until every one of the replying threads has come.
class Gate {
public:
    void pass()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        const unsigned round = round_;
        if (++waiting_ == IN_FLIGHT) {
            waiting_ = 0;
            ++round_;
            passed_.notify_all();
            return;
        }
        passed_.wait(hold, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable passed_;
    int waiting_ = 0;
    unsigned round_ = 0;
};

// Each wave, the history outgrows the block kept from the one before; four
// threads reply at once while a writer adds lines, and while all four hold
// their replies no block may be kept.
void checkPeak()
{
    Gate gate;
    std::atomic<bool> adding{true};
    std::thread writer([&] {
        while (adding)
            sayPattern(1);
    });
    std::vector<std::thread> repliers;
    for (int t = 0; t < IN_FLIGHT; ++t)
        repliers.emplace_back([&, t] {
            for (int wave = 0; wave < WAVES; ++wave) {
                if (t == 0)
                    sayPattern(LARGE_LINES / 3);
                gate.pass();
                ReplyBlock* const block = patternReply();
                gate.pass();
                if (t == 0 && kept.block.load() != nullptr)
                    fail("a block that fits no reply kept while four replies hold their own");
                gate.pass();
                keepReply(kept, block);
            }
        });
    for (std::thread& replier : repliers)
        replier.join();
    adding = false;
    writer.join();
}

// Replies of many sizes begin and end at once, as fast as they can, so that
// a block one of them keeps is taken or freed by another at once: what the
// keeping reads of it, it must read before.
void checkEndingsAtOnce()
{
    const int rounds = 20000;
    const std::size_t smallest = 64;
    std::vector<std::thread> repliers;
    for (int t = 0; t < IN_FLIGHT; ++t)
        repliers.emplace_back([t, smallest] {
            std::mt19937 random(20270103u + static_cast<unsigned>(t));
            std::uniform_int_distribution<std::size_t> size(smallest, 64 * smallest);
            for (int round = 0; round < rounds && !failed; ++round) {
                ReplyBlock* const block = blockFitting(kept, beginReply(kept), size(random));
                if (block == nullptr)
                    return fail("no block for a reply");
                keepReply(kept, block);
            }
        });
    for (std::thread& replier : repliers)
        replier.join();
    releaseKeptReply(kept);
}

void checkReplyBlocks()
{
    setCapacity(HarnessLock{}, PATTERN_CAPACITY);
    checkReuse();
    checkPeak();
    checkEndingsAtOnce();
    clearHistory(HarnessLock{});
    releaseKeptReply(kept);
}

void changeCapacity()
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::uint32_t> capacity(1, MOST_LINES);
    while (!stop) {
        const std::uint32_t lines = capacity(random);
        bool lowered = false;
        underLock([&](LockedBuffer locked) {
            lowered = lines < getCapacity(locked);
            setCapacity(locked, lines);
        });
        if (lowered)
            releaseKeptReply(kept);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    checkReplyBlocks();
    setCapacity(HarnessLock{}, MOST_LINES);
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w)
        threads.emplace_back(write, w);
    for (int r = 0; r < READERS; ++r)
        threads.emplace_back(read);
    threads.emplace_back(changeCapacity);
    for (int s = 0; s < seconds * 10 && !failed; ++s)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    clearHistory(HarnessLock{});
    releaseKeptReply(kept);
    if (bytesHeld() != 0)
        fail(std::to_string(bytesHeld()) + " bytes still held with nothing stored or kept");
    std::printf("race_harness: %lu replies checked in %d s%s\n", repliesChecked.load(), seconds,
                failed ? ", and one failed" : "");
    return failed || repliesChecked == 0 ? 1 : 0;
}
