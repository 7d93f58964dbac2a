// Every allocation that storing a line makes is failed in turn: the line is
// lost, the buffer is exactly as it was, and the next line is stored. Writing
// the report allocates nothing at all.

#include "FailingAllocator.h"

#include "history/HistoryBuffer.h"
#include "history/HistoryReport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ReportText.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string ORDINARY_LINE = "<carol> " + std::string(200, 'x') + " | and the end";
// Copied into its block before the lock is taken.
const std::string LONG_LINE = "<dave> " + std::string(LONG_LINE_BYTES, 'y') + " | and the end";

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

void fill(HistoryBuffer& buffer, const BufferState& state)
{
    setCapacity(buffer, state.capacity);
    for (int i = 1; i <= state.stored; ++i)
        appendLine(buffer, ("<n> line " + std::to_string(i) + " | of the history").c_str());
}

class AllocationFailureTest : public ::testing::TestWithParam<BufferState> {
protected:
    void SetUp() override { fixedLocalTime = {2007, 3, 5, 9, 4, 7, 45}; }
    void TearDown() override { stopFailingAllocations(); }

    // Fails each allocation that storing line makes, in turn; records how
    // many there were under `property`.
    void failEachAllocationOfStoring(const std::string& line, const char* property)
    {
        unsigned long n = 1;
        for (;; ++n) {
            HistoryBuffer buffer;
            fill(buffer, GetParam());
            const std::vector<std::string> before = storedTexts(buffer);

            failNthAllocation(n);
            const bool stored = appendLine(buffer, line.c_str());
            const bool failed = stopFailingAllocations();
            ASSERT_NE(stored, failed) << "allocation " << n;
            if (!failed) {
                EXPECT_EQ(storedTexts(buffer), afterAppending(before, buffer.capacity, line));
                break;
            }

            EXPECT_EQ(storedTexts(buffer), before) << "allocation " << n;
            EXPECT_TRUE(appendLine(buffer, "<n> next"));
            EXPECT_EQ(storedTexts(buffer), afterAppending(before, buffer.capacity, "<n> next"))
                << "allocation " << n;
        }
        RecordProperty(property, std::to_string(n - 1));
        EXPECT_GT(n, 1u) << "storing a line allocated nothing";
    }
};

// An ordinary line's block is allocated under the lock, a long one's before
// it is taken: either way the line is lost alone.
TEST_P(AllocationFailureTest, FailedAppendLeavesTheBufferAsItWasAndTheNextOneWorks)
{
    {
        SCOPED_TRACE("an ordinary line");
        failEachAllocationOfStoring(ORDINARY_LINE, "allocationsFailed");
    }
    SCOPED_TRACE("a long line");
    failEachAllocationOfStoring(LONG_LINE, "allocationsFailedLongLine");
}

// So the report can be written with memory exhausted, into a block the
// caller has.
TEST_P(AllocationFailureTest, WritingTheReportAllocatesNothing)
{
    HistoryBuffer buffer;
    fill(buffer, GetParam());
    std::string report(historyReportSize(buffer), '\0');
    const unsigned long before = allocationsMade();
    EXPECT_EQ(writeHistoryReport(buffer, &report[0], report.size()), report.size());
    EXPECT_EQ(allocationsMade(), before);
    EXPECT_EQ(report, reportText(buffer));
}

INSTANTIATE_TEST_SUITE_P(Buffers, AllocationFailureTest,
                         ::testing::Values(BufferState{"Empty", 100, 0},
                                           BufferState{"PartlyFull", 100, 3},
                                           BufferState{"Full", 3, 3},
                                           BufferState{"CapacityOne", 1, 1}),
                         caseName<BufferState>);

}  // namespace
