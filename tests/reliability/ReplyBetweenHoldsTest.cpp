// The command handler sizes the reply under historyLock, allocates its block
// without the lock and copies the buffer under the lock again. Whatever
// happens to the history in between, the reply sent is whole: the buffer as
// the copying hold saw it, never cut short and never past its block. The
// changes are made by the test's allocator just before the handler allocates
// a block, which is the moment between the two holds.

#include "FailingAllocator.h"
#include "LinkedPlugin.h"

#include "history/HistoryBuffer.h"
#include "history/HistoryReport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ReportText.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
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

std::vector<std::string> sent;

std::int32_t PLUGIN_CALL recordReply(void*, const char* text, std::int32_t length)
{
    sent.emplace_back(text, static_cast<std::size_t>(length));
    return 1;
}

// One change to the history before each block the handler allocates, the
// first before its first block.
std::deque<std::function<void()>> changes;
std::size_t changesMade = 0;

void changeTheHistory()
{
    const std::function<void()> change = changes.front();
    changes.pop_front();
    change();
    ++changesMade;
    if (!changes.empty())
        beforeAllocationOfAtLeast(BLOCK_AT_LEAST, changeTheHistory);
}

// A line that grows sixfold in the reply, each "|" into its escape.
std::function<void()> sayTerminators(std::size_t terminators)
{
    return [terminators] { say("<m> " + std::string(terminators, '|') + "|"); };
}

struct ChangeCase {
    const char* name;
    std::vector<std::function<void()>> changes;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplyBetweenHoldsTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    static void SetUpTestSuite() { setUpLinkedPlugin(recordReply); }
    static void TearDownTestSuite() { tearDownLinkedPlugin(); }

    void SetUp() override
    {
        {
            HistoryLockGuard lock;
            setCapacity(historyBuffer, STORED_LINES);
        }
        for (std::uint32_t i = 0; i < STORED_LINES; ++i)
            say("<n> " + std::string(STORED_LINE_BYTES, 'x') + "|");
        sent.clear();
        changesMade = 0;
    }
};

TEST_P(ReplyBetweenHoldsTest, SendsTheHistoryAsTheCopyingHoldSawIt)
{
    const ChangeCase& c = GetParam();
    changes.assign(c.changes.begin(), c.changes.end());
    beforeAllocationOfAtLeast(BLOCK_AT_LEAST, changeTheHistory);
    onHistoryCommand(TEST_COMMAND_ID, nullptr, 0, 0, 0);
    beforeAllocationOfAtLeast(0, nullptr);

    EXPECT_EQ(changesMade, c.changes.size()) << "a block was not allocated after each change";
    ASSERT_EQ(sent.size(), 1u);
    HistoryLockGuard lock;
    const std::string expected = reportText(historyBuffer);
    // Compared whole, but only the sizes are shown: the replies are long.
    EXPECT_EQ(sent.front().size(), expected.size());
    EXPECT_TRUE(sent.front() == expected);
}

// The block has an eighth of the reply and a page to spare; each retry
// doubles that.
INSTANTIATE_TEST_SUITE_P(
    Changes, ReplyBetweenHoldsTest,
    ::testing::Values(
        ChangeCase{"GrowsWithinTheHeadroom", {sayTerminators(10)}},
        ChangeCase{"GrowsPastTheHeadroom", {sayTerminators(4000)}},
        ChangeCase{"GrowsPastEachLargerBlock", {sayTerminators(4000), sayTerminators(7000), sayTerminators(12000)}},
        ChangeCase{"Shrinks", {[] {
                       HistoryLockGuard lock;
                       setCapacity(historyBuffer, 1);
                   }}}),
    caseName<ChangeCase>);

}  // namespace
