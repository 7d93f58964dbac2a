#include "history/HistoryBuffer.h"

#include "tests/support/FixedClock.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void appendAll(HistoryBuffer& buffer, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        appendLine(buffer, line.c_str());
}

TEST(HistoryBufferTest, StartsEmptyWithDefaultCapacity)
{
    HistoryBuffer buffer;
    EXPECT_EQ(buffer.head, nullptr);
    EXPECT_EQ(buffer.count, 0u);
    EXPECT_EQ(getCapacity(buffer), 100u);
}

TEST(HistoryBufferTest, FirstLineIsBothHeadAndTail)
{
    HistoryBuffer buffer;
    appendLine(buffer, "<a> first");
    EXPECT_EQ(buffer.count, 1u);
    EXPECT_EQ(buffer.head, buffer.tail);
    EXPECT_EQ(storedTexts(buffer), std::vector<std::string>{FIXED_STAMP + "<a> first"});
    EXPECT_EQ(buffer.head->next, nullptr);
}

struct EvictionCase {
    std::uint32_t capacity;
    int appended;
    int firstKept;
};

class EvictionTest : public ::testing::TestWithParam<EvictionCase> {};

TEST_P(EvictionTest, KeepsTheNewestLinesInOrder)
{
    const EvictionCase& c = GetParam();
    HistoryBuffer buffer;
    setCapacity(buffer, c.capacity);
    appendAll(buffer, numbered(1, c.appended));
    EXPECT_EQ(storedLines(buffer), numbered(c.firstKept, c.appended));
}

INSTANTIATE_TEST_SUITE_P(Capacities, EvictionTest,
                         ::testing::Values(EvictionCase{3, 4, 2}, EvictionCase{1, 1, 1},
                                           EvictionCase{1, 5, 5}, EvictionCase{100, 99, 1},
                                           EvictionCase{100, 100, 1},
                                           EvictionCase{100, 250, 151}));

TEST(HistoryBufferTest, CapacityOneNeverEmptiesOnceALineArrived)
{
    HistoryBuffer buffer;
    setCapacity(buffer, 1);
    for (const std::string& line : numbered(1, 3)) {
        appendLine(buffer, line.c_str());
        EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
        EXPECT_EQ(buffer.head, buffer.tail);
    }
}

TEST(HistoryBufferTest, LoweringTheCapacityKeepsTheNewestLines)
{
    HistoryBuffer buffer;
    appendAll(buffer, numbered(1, 50));
    setCapacity(buffer, 10);
    EXPECT_EQ(getCapacity(buffer), 10u);
    EXPECT_EQ(storedLines(buffer), numbered(41, 50));

    appendLine(buffer, "<n> 51");
    EXPECT_EQ(storedLines(buffer), numbered(42, 51));
}

TEST(HistoryBufferTest, RaisingTheCapacityKeepsLinesAndLetsMoreAccumulate)
{
    HistoryBuffer buffer;
    setCapacity(buffer, 3);
    appendAll(buffer, numbered(1, 5));
    setCapacity(buffer, 5);
    EXPECT_EQ(storedLines(buffer), numbered(3, 5));
    appendAll(buffer, numbered(6, 8));
    EXPECT_EQ(storedLines(buffer), numbered(4, 8));
}

TEST(HistoryBufferTest, StoresBytesAsTheyAre)
{
    HistoryBuffer buffer;
    const std::string line = "<\xe9l\xe8ve> \xff\x80 $|<>\n\t";
    appendLine(buffer, line.c_str());
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

struct ClockCase {
    LocalTime time;
    const char* stamp;
};

class StampTest : public ::testing::TestWithParam<ClockCase> {
protected:
    void TearDown() override { fixedLocalTime = {2007, 3, 5, 9, 4, 7, 45}; }
};

// Stamps of every length: fewer and more year digits than four, and fields
// beyond their ranges, which no platform clock gives.
TEST_P(StampTest, StampsEachLineWithTheTimeItWasStored)
{
    HistoryBuffer buffer;
    const std::string line(100, 'x');
    fixedLocalTime = GetParam().time;
    EXPECT_TRUE(appendLine(buffer, line.c_str()));
    appendLine(buffer, "<a> next");
    EXPECT_EQ(storedTexts(buffer),
              (std::vector<std::string>{GetParam().stamp + line,
                                        GetParam().stamp + std::string("<a> next")}));
}

INSTANTIATE_TEST_SUITE_P(
    Years, StampTest,
    ::testing::Values(ClockCase{{2026, 12, 22, 8, 30, 0, 1}, "[22-12-2026 08:30:00.001] "},
                      ClockCase{{987, 1, 2, 3, 4, 5, 6}, "[02-01-987 03:04:05.006] "},
                      ClockCase{{1, 1, 2, 3, 4, 5, 6}, "[02-01-1 03:04:05.006] "},
                      ClockCase{{30827, 12, 31, 23, 59, 59, 999}, "[31-12-30827 23:59:59.999] "},
                      ClockCase{{65535, 65535, 65535, 65535, 65535, 65535, 65535},
                                "[65535-65535-65535 65535:65535:65535.65535] "}));

// The line's bytes up to the length given, NULs and all.
TEST(HistoryBufferTest, StoresTheBytesItIsGiven)
{
    HistoryBuffer buffer;
    const std::string line("<a> x\0y", 7);
    EXPECT_TRUE(appendLine(buffer, line.data(), line.size()));
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

}  // namespace
