// The command handler opens a view of the history under processState.historyLock, then
// allocates the reply's block and copies the lines with the lock free. The
// test's allocator changes the history at the moment the block is allocated:
// lines arrive, every line the view holds is evicted or trimmed away, long
// lines come and go. The reply sent is still the history as the view's
// moment saw it, whole and exact; the allocator overwrites every block it
// frees, so a reply that read a chunk freed under it would differ.

#include "FailingAllocator.h"
#include "LinkedPlugin.h"

#include "history/HistoryBuffer.h"
#include "testkit/ReplyString.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Lines of 1000 bytes make a reply of about 100 KB, so that the reply's block
// is the one allocation this large: no line the test says comes near it.
const std::uint32_t STORED_LINES = 100;
const std::size_t STORED_LINE_BYTES = 1000;
const std::size_t BLOCK_AT_LEAST = 64 * 1024;

std::function<void()> change;
bool changed = false;

void changeTheHistory()
{
    change();
    changed = true;
}

void sayLines(int lines, std::size_t bytes)
{
    for (int i = 0; i < lines; ++i)
        say("<m> " + std::to_string(i) + std::string(bytes, '|') + "|");
}

void lowerCapacity(std::uint32_t capacity)
{
    setCapacity(HistoryLockGuard{}, capacity);
}

struct ChangeCase {
    const char* name;
    std::function<void()> change;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplyViewTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    static void SetUpTestSuite() { setUpLinkedPlugin(); }
    static void TearDownTestSuite()
    {
        clearHistory(HistoryLockGuard{});
        tearDownLinkedPlugin();
    }

    void SetUp() override
    {
        lowerCapacity(STORED_LINES);
        for (std::uint32_t i = 0; i < STORED_LINES; ++i)
            say("<n> " + std::to_string(i) + std::string(STORED_LINE_BYTES, 'x') + "|");
        fakeHost.sent.clear();
        changed = false;
    }
};

TEST_P(ReplyViewTest, SendsTheHistoryAsTheViewsMomentSawIt)
{
    std::string expected;
    {
        expected = replyString(HistoryLockGuard{});
    }
    change = GetParam().change;
    beforeAllocationOfAtLeast(BLOCK_AT_LEAST, changeTheHistory);
    onHistoryCommand(TEST_COMMAND_ID, nullptr, 0, 0, 0);
    beforeAllocationOfAtLeast(0, nullptr);

    EXPECT_TRUE(changed) << "the reply's block was not allocated";
    ASSERT_EQ(fakeHost.sent.size(), 1u);
    // Compared whole, but only the sizes are shown: the replies are long.
    const std::string& reply = fakeHost.sent.front().bytes;
    EXPECT_EQ(reply.size(), expected.size());
    EXPECT_TRUE(reply == expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReplyViewTest,
                         ::testing::Values(ChangeCase{"LinesArrive", [] { sayLines(10, 40); }},
                                           ChangeCase{"EveryLineEvicted",
                                                      [] { sayLines(250, 1000); }},
                                           ChangeCase{"TrimmedToOne",
                                                      [] {
                                                          lowerCapacity(1);
                                                          sayLines(3, 10);
                                                      }},
                                           ChangeCase{"LongLinesEvictEverything",
                                                      [] {
                                                          lowerCapacity(2);
                                                          sayLines(4, 3 * CHUNK_BYTES);
                                                      }}),
                         caseName<ChangeCase>);

}  // namespace
