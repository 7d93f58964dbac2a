// A view is the history as the moment it was opened saw it, whatever chat,
// eviction and trimming do before it is read; and no chunk a view may read
// is freed, or reused for new lines, until it is closed. Chunks are freed
// here as soon as the buffer releases them, so that under the sanitizers a
// view reading one would be caught.

#include "history/HistoryView.h"

#include "testkit/AppendLine.h"
#include "testkit/FixedTime.h"
#include "testkit/ReferenceReply.h"
#include "testkit/ReplyString.h"
#include "tests/support/StoredLines.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string LONG_LINE = "<l> " + std::string(2 * CHUNK_BYTES, '|');

std::size_t chunksIn(const ChunkList& list)
{
    std::size_t chunks = 0;
    for (const HistoryChunk* chunk = list.first; chunk != nullptr; chunk = chunk->nextFreed)
        ++chunks;
    return chunks;
}

// Frees what the buffer released, as the lock's holder does; answers how
// many chunks that was.
std::size_t freeReleased(ScopedBuffer& buffer)
{
    ChunkList released = takeReleased(buffer.pool);
    const std::size_t chunks = chunksIn(released);
    releaseChunks(released);
    return chunks;
}

void say(ScopedBuffer& buffer, int from, int to)
{
    for (int i = from; i <= to; ++i)
        appendLine(buffer, ("<n> line " + std::to_string(i) + " of the history").c_str(),
                   FIXED_TIME);
    freeReleased(buffer);
}

struct ChangeCase {
    const char* name;
    std::function<void(ScopedBuffer&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ViewChangeTest, ShowsTheHistoryAsWhenItWasOpened)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 500);
    say(buffer, 1, 300);
    appendLine(buffer, LONG_LINE.c_str(), FIXED_TIME);
    say(buffer, 301, 320);
    const std::string expected = referenceReply(storedTexts(buffer));

    HistoryView view;
    openView(buffer, view);
    GetParam().change(buffer);
    freeReleased(buffer);
    EXPECT_EQ(viewReply(view), expected);
    closeView(buffer, view);
    freeReleased(buffer);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ViewChangeTest,
    ::testing::Values(ChangeCase{"LinesArrive", [](ScopedBuffer& b) { say(b, 321, 400); }},
                      ChangeCase{"EveryLineEvicted", [](ScopedBuffer& b) { say(b, 321, 2000); }},
                      ChangeCase{"TrimmedToOne",
                                 [](ScopedBuffer& b) {
                                     setCapacity(b, 1);
                                     say(b, 321, 330);
                                 }},
                      ChangeCase{"LongLinesEvictEverything",
                                 [](ScopedBuffer& b) {
                                     setCapacity(b, 2);
                                     for (int i = 0; i < 5; ++i)
                                         appendLine(b, LONG_LINE.c_str(), FIXED_TIME);
                                 }}),
    caseName<ChangeCase>);

// Views opened at different moments, closed in either order: each keeps
// its own moment, and the chunks evicted meanwhile are released only once
// no open view is older than their eviction.
TEST(HistoryViewTest, ChunksAreReleasedOnlyWhenNoViewCanReadThem)
{
    for (const bool oldestFirst : {true, false}) {
        ScopedBuffer buffer;
        setCapacity(buffer, 1000);
        say(buffer, 1, 1000);
        const std::string atFirst = referenceReply(storedTexts(buffer));
        HistoryView first;
        openView(buffer, first);
        say(buffer, 1001, 2000);
        const std::string atSecond = referenceReply(storedTexts(buffer));
        HistoryView second;
        openView(buffer, second);
        say(buffer, 2001, 3000);
        EXPECT_EQ(freeReleased(buffer), 0u) << "a chunk was released under an open view";
        EXPECT_EQ(buffer.pool.stocked, 0u) << "a chunk was put back in stock under an open view";

        HistoryView& closedFirst = oldestFirst ? first : second;
        HistoryView& closedLast = oldestFirst ? second : first;
        closeView(buffer, closedFirst);
        // Closing the older view frees only what the newer one cannot read.
        const std::size_t released = freeReleased(buffer);
        if (oldestFirst)
            EXPECT_GT(released + buffer.pool.stocked, 0u);
        else
            EXPECT_EQ(released, 0u);
        EXPECT_EQ(viewReply(closedLast), oldestFirst ? atSecond : atFirst);
        closeView(buffer, closedLast);
        EXPECT_GT(freeReleased(buffer), 0u);
        EXPECT_NE(buffer.pool.stocked, 0u);
        EXPECT_EQ(buffer.pool.newestHold, nullptr);
    }
}

// A newer view closed first hands what it held to the older one, which may
// still read it: none of it may go back in stock for the next lines.
TEST(HistoryViewTest, ChunksOfANewerViewClosedFirstStayForTheOlder)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 1000);
    say(buffer, 1, 1000);
    const std::string atOlder = referenceReply(storedTexts(buffer));
    HistoryView older;
    openView(buffer, older);
    HistoryView newer;
    openView(buffer, newer);
    say(buffer, 1001, 2000);
    closeView(buffer, newer);
    EXPECT_EQ(buffer.pool.stocked, 0u);
    say(buffer, 2001, 3000);
    EXPECT_EQ(viewReply(older), atOlder);
    closeView(buffer, older);
    freeReleased(buffer);
}

// The stock is for ordinary lines: a long line's own chunk, as large as the
// line, is freed once evicted rather than kept.
TEST(HistoryViewTest, EvictedLongLinesChunkIsNotStocked)
{
    ScopedBuffer buffer;
    setCapacity(buffer, 1);
    appendLine(buffer, LONG_LINE.c_str(), FIXED_TIME);
    appendLine(buffer, "<a> after it", FIXED_TIME);
    EXPECT_EQ(freeReleased(buffer), 1u);
}

}  // namespace
