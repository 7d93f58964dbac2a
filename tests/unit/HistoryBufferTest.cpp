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

// Each line gets the time it was stored at, and its block fits a stamp of
// any length, even of fields no platform clock gives.
TEST(HistoryBufferTest, StampsEachLineWithTheTimeItWasStored)
{
    HistoryBuffer buffer;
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
    HistoryBuffer buffer;
    const std::string line("<a> x\0y", 7);
    EXPECT_TRUE(appendLine(buffer, line.data(), line.size()));
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

// A line of the given length, its bytes varied and a "|" every 97 of them,
// so that one stored out of place, or cut, shows.
std::string variedLine(std::size_t length)
{
    std::string line = "<a> ";
    for (std::size_t i = line.size(); i < length; ++i)
        line += i % 97 == 0 ? '|' : static_cast<char>('a' + i % 23);
    return line;
}

struct LongLineCase {
    const char* name;
    LocalTime time;
    const char* stamp;
};

void PrintTo(const LongLineCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {
protected:
    void TearDown() override { fixedLocalTime = {2007, 3, 5, 9, 4, 7, 45}; }
};

// A long line is copied into its block before its stamp is known; it is
// stored whole behind a stamp of any length, as an ordinary one is.
TEST_P(LongLineTest, StoresTheLineWholeBehindItsStamp)
{
    fixedLocalTime = GetParam().time;
    for (const std::size_t length :
         {LONG_LINE_BYTES - 1, LONG_LINE_BYTES, LONG_LINE_BYTES + 1, 3 * LONG_LINE_BYTES}) {
        SCOPED_TRACE(length);
        HistoryBuffer buffer;
        const std::string line = variedLine(length);
        EXPECT_TRUE(appendLine(buffer, line.data(), line.size()));
        EXPECT_EQ(storedTexts(buffer), std::vector<std::string>{GetParam().stamp + line});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, LongLineTest,
    ::testing::Values(
        LongLineCase{"FourDigitYear", {2007, 3, 5, 9, 4, 7, 45}, "[05-03-2007 09:04:07.045] "},
        LongLineCase{"ThreeDigitYear", {987, 10, 10, 10, 10, 10, 10}, "[10-10-987 10:10:10.010] "},
        LongLineCase{"FiveDigitYear", {10000, 1, 1, 0, 0, 0, 0}, "[01-01-10000 00:00:00.000] "},
        LongLineCase{"Longest",
                     {65535, 65535, 65535, 65535, 65535, 65535, 65535},
                     "[65535-65535-65535 65535:65535:65535.65535] "}),
    caseName<LongLineCase>);

// Long and ordinary lines keep the buffer's count and order alike. A long
// line that an append drops is handed back whole, not freed, so that its
// caller can free it once the lock is released; an ordinary one is freed.
TEST(HistoryBufferTest, HandsBackTheLongLineItDrops)
{
    HistoryBuffer buffer;
    setCapacity(buffer, 2);
    std::vector<std::string> kept;
    for (const std::string& line : {variedLine(LONG_LINE_BYTES), std::string("<b> short"),
                                    variedLine(2 * LONG_LINE_BYTES), std::string("<c> short"),
                                    std::string("<d> short")}) {
        SCOPED_TRACE(line.size());
        PendingLine pending;
        ASSERT_TRUE(prepareLine(pending, line.data(), line.size()));
        EntryBlock dropped;
        ASSERT_TRUE(storeLine(buffer, pending, dropped));
        kept.push_back(FIXED_STAMP + line);
        if (kept.size() > 2) {
            if (kept.front().size() >= LONG_LINE_BYTES) {
                ASSERT_NE(dropped, nullptr);
                EXPECT_EQ(std::string(entryText(*dropped), dropped->size), kept.front());
            } else {
                EXPECT_EQ(dropped, nullptr);
            }
            kept.erase(kept.begin());
        } else {
            EXPECT_EQ(dropped, nullptr);
        }
        EXPECT_EQ(storedTexts(buffer), kept);
    }
}

}  // namespace
