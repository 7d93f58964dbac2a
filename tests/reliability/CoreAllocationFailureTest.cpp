// Every allocation that storing a line makes is failed in turn: the line is
// lost, the buffer is exactly as it was, and the next line is stored. The
// lines are long enough that each needs a chunk of its own, shared or not,
// and no spare chunk is there yet. Writing the reply allocates nothing at
// all, and steady chat at capacity nothing either.

#include "FailingAllocator.h"

#include "history/HistoryBuffer.h"
#include "history/ReplyText.h"
#include "history/HistoryView.h"
#include "testkit/AppendLine.h"
#include "testkit/FixedTime.h"
#include "testkit/ReplyString.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// More than half an ordinary chunk: no two share one.
const std::string FILLING_LINE = std::string(CHUNK_BYTES / 2 + 100, 'x') + " | of the history";

struct AppendedLine {
    const char* name;
    std::string text;
};

// One that needs a new ordinary chunk after any filling line, and one too
// long for an ordinary chunk.
const AppendedLine APPENDED_LINES[] = {
    {"Ordinary", "<carol> " + std::string(CHUNK_BYTES / 2 + 100, 'x') + " | and the end"},
    {"Long", "<carol> " + std::string(2 * CHUNK_BYTES, 'x') + " | and the end"},
};

// The texts after appending line to a buffer that held before.
std::vector<std::string> afterAppending(std::vector<std::string> before, std::uint32_t capacity,
                                        const std::string& line)
{
    before.push_back(FIXED_STAMP + line);
    if (before.size() > capacity)
        before.erase(before.begin());
    return before;
}

struct BufferState {
    const char* name;
    std::uint32_t capacity;
    int stored;
};

void PrintTo(const BufferState& state, std::ostream* out)
{
    *out << state.name;
}

void fill(ScopedBuffer& buffer, const BufferState& state)
{
    setCapacity(buffer, state.capacity);
    for (int i = 1; i <= state.stored; ++i)
        appendLine(buffer, ("<n> line " + std::to_string(i) + FILLING_LINE).c_str(), FIXED_TIME);
}

class AllocationFailureTest : public ::testing::TestWithParam<BufferState> {
protected:
    void TearDown() override { stopFailingAllocations(); }
};

TEST_P(AllocationFailureTest, FailedAppendLeavesTheBufferAsItWasAndTheNextOneWorks)
{
    for (const AppendedLine& line : APPENDED_LINES) {
        unsigned long n = 1;
        for (;; ++n) {
            ScopedBuffer buffer;
            fill(buffer, GetParam());
            const std::vector<std::string> before = storedTexts(buffer);

            failNthAllocation(n);
            const bool stored = appendLine(buffer, line.text.c_str(), FIXED_TIME);
            const bool failed = stopFailingAllocations();
            ASSERT_NE(stored, failed) << line.name << ", allocation " << n;
            if (!failed) {
                EXPECT_EQ(storedTexts(buffer), afterAppending(before, buffer.capacity, line.text));
                break;
            }

            EXPECT_EQ(storedTexts(buffer), before) << line.name << ", allocation " << n;
            EXPECT_TRUE(appendLine(buffer, "<n> next", FIXED_TIME));
            EXPECT_EQ(storedTexts(buffer), afterAppending(before, buffer.capacity, "<n> next"))
                << line.name << ", allocation " << n;
        }
        EXPECT_GT(n, 1u) << line.name << ": storing the line allocated nothing";
    }
}

// So the reply can be written with memory exhausted, into a block the
// caller has.
TEST_P(AllocationFailureTest, WritingTheReplyAllocatesNothing)
{
    ScopedBuffer buffer;
    fill(buffer, GetParam());
    const std::string expected = replyString(buffer);
    HistoryView view;
    openView(buffer, view);
    std::string reply(replySize(view), '\0');
    const unsigned long before = allocationsMade();
    EXPECT_EQ(writeReply(view, &reply[0], reply.size()), reply.size());
    closeView(buffer, view);
    EXPECT_EQ(allocationsMade(), before);
    EXPECT_EQ(reply, expected);
}

INSTANTIATE_TEST_SUITE_P(Buffers, AllocationFailureTest,
                         ::testing::Values(BufferState{"Empty", 100, 0},
                                           BufferState{"PartlyFull", 100, 3},
                                           BufferState{"Full", 3, 3},
                                           BufferState{"CapacityOne", 1, 1}),
                         caseName<BufferState>);

// Once full, a buffer of ordinary lines reuses the chunk each eviction
// empties; a long line's own chunk is the one allocation its storing makes.
TEST(ChunkReuseTest, SteadyChatAtCapacityAllocatesNothing)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 1000);
    for (int i = 0; i < 2000; ++i)
        appendLine(buffer, "<alice> did anyone catch the notes for the new build? they're up",
                   FIXED_TIME);
    const unsigned long before = allocationsMade();
    for (int i = 0; i < 10000; ++i)
        appendLine(buffer, "<alice> did anyone catch the notes for the new build? they're up",
                   FIXED_TIME);
    EXPECT_EQ(allocationsMade(), before);
    EXPECT_TRUE(appendLine(buffer, APPENDED_LINES[1].text.c_str(), FIXED_TIME));
    EXPECT_EQ(allocationsMade(), before + 1);
}

}  // namespace
