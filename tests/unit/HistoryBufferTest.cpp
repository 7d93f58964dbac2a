#include "history/HistoryBuffer.h"

#include "tests/support/ScopedHistory.h"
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
    ScopedHistory buffer;
    EXPECT_EQ(buffer.head, nullptr);
    EXPECT_EQ(buffer.count, 0u);
    EXPECT_EQ(getCapacity(buffer), 100u);
}

TEST(HistoryBufferTest, FirstLineIsBothHeadAndTail)
{
    ScopedHistory buffer;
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
    ScopedHistory buffer;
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
    ScopedHistory buffer;
    setCapacity(buffer, 1);
    for (const std::string& line : numbered(1, 3)) {
        appendLine(buffer, line.c_str());
        EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
        EXPECT_EQ(buffer.head, buffer.tail);
    }
}

TEST(HistoryBufferTest, LoweringTheCapacityKeepsTheNewestLines)
{
    ScopedHistory buffer;
    appendAll(buffer, numbered(1, 50));
    setCapacity(buffer, 10);
    EXPECT_EQ(getCapacity(buffer), 10u);
    EXPECT_EQ(storedLines(buffer), numbered(41, 50));

    appendLine(buffer, "<n> 51");
    EXPECT_EQ(storedLines(buffer), numbered(42, 51));
}

TEST(HistoryBufferTest, RaisingTheCapacityKeepsLinesAndLetsMoreAccumulate)
{
    ScopedHistory buffer;
    setCapacity(buffer, 3);
    appendAll(buffer, numbered(1, 5));
    setCapacity(buffer, 5);
    EXPECT_EQ(storedLines(buffer), numbered(3, 5));
    appendAll(buffer, numbered(6, 8));
    EXPECT_EQ(storedLines(buffer), numbered(4, 8));
}

TEST(HistoryBufferTest, StoresBytesAsTheyAre)
{
    ScopedHistory buffer;
    const std::string line = "<\xe9l\xe8ve> \xff\x80 $|<>\n\t";
    appendLine(buffer, line.c_str());
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

// Each line gets the time it was stored at, and its block fits a stamp of
// any length, even of fields no platform clock gives.
TEST(HistoryBufferTest, StampsEachLineWithTheTimeItWasStored)
{
    ScopedHistory buffer;
    fixedLocalTime = {2026, 12, 22, 8, 30, 0, 1};
    appendLine(buffer, "<a> x");
    fixedLocalTime = {65535, 65535, 65535, 65535, 65535, 65535, 65535};
    appendLine(buffer, "<b> y");
    fixedLocalTime = {2007, 3, 5, 9, 4, 7, 45};
    EXPECT_EQ(storedTexts(buffer),
              (std::vector<std::string>{"[22-12-2026 08:30:00.001] <a> x",
                                        "[65535-65535-65535 65535:65535:65535.65535] <b> y"}));
}

// The line's bytes up to the length given, NULs and all.
TEST(HistoryBufferTest, StoresTheBytesItIsGiven)
{
    ScopedHistory buffer;
    const std::string line("<a> x\0y", 7);
    EXPECT_TRUE(appendLine(buffer, line.data(), line.size()));
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

}  // namespace
