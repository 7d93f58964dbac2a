#include "history/HistoryBuffer.h"

#include "testkit/AppendLine.h"
#include "testkit/FixedTime.h"
#include "testkit/ReferenceReply.h"
#include "testkit/ReplyString.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What must run under the caller's lock takes a token that only a holder of
// the lock makes: a buffer alone is none.
static_assert(!std::is_constructible<LockedBuffer, HistoryBuffer&>::value &&
                  !std::is_convertible<HistoryBuffer&, LockedBuffer>::value,
              "a bare buffer passes for the token of a held lock");

// Past what an ordinary chunk holds: such a line has a chunk of its own.
const std::string LONG_LINE = "<l> " + std::string(CHUNK_BYTES, 'x') + "|";

void appendAll(ScopedBuffer& buffer, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        appendLine(buffer, line.c_str(), FIXED_TIME);
}

TEST(HistoryBufferTest, StartsEmptyWithDefaultCapacity)
{
    ScopedBuffer buffer;
    EXPECT_EQ(buffer.head, nullptr);
    EXPECT_EQ(buffer.count, 0u);
    EXPECT_EQ(getCapacity(buffer), 100u);
}

TEST(HistoryBufferTest, FirstLineIsTheOnlyOne)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<a> first", FIXED_TIME);
    EXPECT_EQ(buffer.count, 1u);
    EXPECT_EQ(buffer.head, buffer.tail);
    EXPECT_EQ(storedTexts(buffer), std::vector<std::string>{FIXED_STAMP + "<a> first"});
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
    ScopedBuffer buffer;
    setCapacity(buffer, c.capacity);
    appendAll(buffer, numbered(1, c.appended));
    EXPECT_EQ(storedLines(buffer), numbered(c.firstKept, c.appended));
}

INSTANTIATE_TEST_SUITE_P(Capacities, EvictionTest,
                         ::testing::Values(EvictionCase{3, 4, 2}, EvictionCase{1, 1, 1},
                                           EvictionCase{1, 5, 5}, EvictionCase{100, 99, 1},
                                           EvictionCase{100, 100, 1}, EvictionCase{100, 250, 151},
                                           EvictionCase{5000, 12000, 7001}));

TEST(HistoryBufferTest, CapacityOneNeverEmptiesOnceALineArrived)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 1);
    for (const std::string& line : numbered(1, 3)) {
        appendLine(buffer, line.c_str(), FIXED_TIME);
        EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
    }
}

TEST(HistoryBufferTest, LoweringTheCapacityKeepsTheNewestLines)
{
    ScopedBuffer buffer;
    appendAll(buffer, numbered(1, 50));
    setCapacity(buffer, 10);
    EXPECT_EQ(getCapacity(buffer), 10u);
    EXPECT_EQ(storedLines(buffer), numbered(41, 50));

    appendLine(buffer, "<n> 51", FIXED_TIME);
    EXPECT_EQ(storedLines(buffer), numbered(42, 51));
}

TEST(HistoryBufferTest, RaisingTheCapacityKeepsLinesAndLetsMoreAccumulate)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 3);
    appendAll(buffer, numbered(1, 5));
    setCapacity(buffer, 5);
    EXPECT_EQ(storedLines(buffer), numbered(3, 5));
    appendAll(buffer, numbered(6, 8));
    EXPECT_EQ(storedLines(buffer), numbered(4, 8));
}

TEST(HistoryBufferTest, StoresEightBitTextAsItIs)
{
    ScopedBuffer buffer;
    const std::string line = "<\xe9l\xe8ve> \xff\x80\x85 $|<>\t";
    appendLine(buffer, line.c_str(), FIXED_TIME);
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{line});
}

// Each line gets the time it is stored with, and its block fits a stamp of
// any length, even of fields no platform clock gives.
TEST(HistoryBufferTest, StampsEachLineWithTheTimeItIsStoredWith)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<a> x", {2026, 12, 22, 8, 30, 0, 1});
    appendLine(buffer, "<b> y", {65535, 65535, 65535, 65535, 65535, 65535, 65535});
    EXPECT_EQ(storedTexts(buffer),
              (std::vector<std::string>{"[22-12-2026 08:30:00.001] <a> x",
                                        "[65535-65535-65535 65535:65535:65535.65535] <b> y"}));
}

// The line's bytes up to the length given, a NUL among them shown as any
// other control is.
TEST(HistoryBufferTest, StoresTheBytesItIsGiven)
{
    ScopedBuffer buffer;
    const std::string line("<a> x\0y", 7);
    EXPECT_TRUE(appendLine(buffer, line.data(), line.size(), FIXED_TIME));
    EXPECT_EQ(storedLines(buffer), std::vector<std::string>{"<a> x^@y"});
}

// Long lines between ordinary ones, each in a chunk of its own, keep their
// place as they come and go, and so do lines that fill chunks to their end.
TEST(HistoryBufferTest, LongLinesKeepTheirPlaceAmongOrdinaryOnes)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 60);
    std::vector<std::string> said;
    for (int i = 0; i < 400; ++i) {
        said.push_back(i % 7 == 3 ? LONG_LINE + std::to_string(i)
                                  : "<n> " + std::string(static_cast<std::size_t>(i % 150), 'y') +
                                        std::to_string(i));
        ASSERT_TRUE(appendLine(buffer, said.back().c_str(), FIXED_TIME));
        if (i % 50 == 49)
            setCapacity(buffer, i % 100 == 49 ? 5 : 60);
        const std::size_t kept = std::min<std::size_t>(said.size(), buffer.count);
        ASSERT_EQ(storedLines(buffer), std::vector<std::string>(said.end() - kept, said.end()))
            << "after line " << i;
    }
}

// Lines from some that share an ordinary chunk, with "|" in them, to some
// that need one of their own, across the length where one becomes the other:
// each is stored whole in its place, and the reply reads each as it is.
TEST(HistoryBufferTest, LinesAroundTheLongestAChunkSharesAreStoredWhole)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 9);
    std::vector<std::string> said;
    for (std::size_t length = CHUNK_BYTES - 150; length <= CHUNK_BYTES + 10; ++length) {
        said.push_back("<n> |" + std::string(length, 'z'));
        ASSERT_TRUE(appendLine(buffer, said.back().c_str(), FIXED_TIME));
        said.push_back("<n> short " + std::to_string(length));
        ASSERT_TRUE(appendLine(buffer, said.back().c_str(), FIXED_TIME));
        const std::vector<std::string> kept(said.end() - buffer.count, said.end());
        ASSERT_EQ(storedLines(buffer), kept) << "after a line of " << length;
        std::vector<std::string> texts;
        for (const std::string& line : kept)
            texts.push_back(FIXED_STAMP + line);
        ASSERT_EQ(replyString(buffer), referenceReply(texts)) << "after a line of " << length;
    }
}

// Emptied, the buffer holds nothing and takes lines again, keeping its
// capacity; under the sanitizers and valgrind nothing of it is left behind.
TEST(HistoryBufferTest, ClearingFreesEveryLine)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 7);
    appendAll(buffer, numbered(1, 300));
    appendLine(buffer, LONG_LINE.c_str(), FIXED_TIME);
    clearHistory(buffer);
    EXPECT_TRUE(storedLines(buffer).empty());
    EXPECT_EQ(getCapacity(buffer), 7u);
    appendAll(buffer, numbered(1, 3));
    EXPECT_EQ(storedLines(buffer), numbered(1, 3));
}

}  // namespace
