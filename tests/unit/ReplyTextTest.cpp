#include "history/ReplyText.h"

#include "testkit/AppendLine.h"
#include "testkit/ExpectedTexts.h"
#include "testkit/FixedTime.h"
#include "testkit/ReplyString.h"
#include "tests/support/StoredLines.h"
#include "tests/support/StoredTextCases.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <regex>
#include <string>

namespace {

TEST(ReplyTextTest, EmptyBufferSaysThereIsNoChatter)
{
    ScopedBuffer buffer;
    EXPECT_EQ(replyString(buffer), BANNER + EMPTY_TEXT);
}

TEST(ReplyTextTest, OneLineHasBannerHeaderAndTheLine)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<alice> hi", FIXED_TIME);
    EXPECT_EQ(replyString(buffer), BANNER + "Here are the last 1 lines of mainchat.\n"
                                            "[05-03-2007 09:04:07.045] <alice> hi|");
}

TEST(ReplyTextTest, ListsLinesOldestFirstWithTheirOwnStamps)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<alice> good morning", {2007, 3, 5, 9, 4, 7, 45});
    appendLine(buffer, "<bob> morning", {2007, 3, 5, 9, 5, 11, 300});

    EXPECT_EQ(replyString(buffer), BANNER + "Here are the last 2 lines of mainchat.\n"
                                            "[05-03-2007 09:04:07.045] <alice> good morning\n"
                                            "[05-03-2007 09:05:11.300] <bob> morning|");
}

TEST(ReplyTextTest, HeaderCountsTheLinesLeftAfterTrimming)
{
    ScopedBuffer buffer;
    for (int i = 0; i < 50; ++i)
        appendLine(buffer, "<n> line", FIXED_TIME);
    setCapacity(buffer, 7);
    const std::string reply = replyString(buffer);
    EXPECT_NE(reply.find("Here are the last 7 lines of mainchat."), std::string::npos);
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 8);
}

struct EscapeCase {
    const char* stored;
    const char* sent;
};

class ReplyEscapingTest : public ::testing::TestWithParam<EscapeCase> {};

// Only the protocol terminator could end the reply early, so only it changes.
TEST_P(ReplyEscapingTest, EscapesOnlyTheTerminatorInsideStoredLines)
{
    ScopedBuffer buffer;
    appendLine(buffer, GetParam().stored, FIXED_TIME);
    const std::string reply = replyString(buffer);
    EXPECT_EQ(reply.substr(reply.rfind('\n') + 1),
              std::string("[05-03-2007 09:04:07.045] ") + GetParam().sent + "|");
    EXPECT_EQ(reply.find('|'), reply.size() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReplyEscapingTest,
    ::testing::Values(EscapeCase{"<a> $To: b From: a $<a> hi", "<a> $To: b From: a $<a> hi"},
                      EscapeCase{"<a> x|$ForceMove evil|", "<a> x&#124;$ForceMove evil&#124;"},
                      EscapeCase{"<a> ||", "<a> &#124;&#124;"},
                      EscapeCase{"<a> &#124; stays", "<a> &#124; stays"}));

// A block too small is left as it was; one large enough receives the whole
// reply and nothing past it.
TEST(ReplyTextTest, WritesTheReplyOnlyIntoRoomThatHoldsItWhole)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<a> one | two", FIXED_TIME);
    appendLine(buffer, "<b> ||", FIXED_TIME);
    const std::string whole = replyString(buffer);
    HistoryView view;
    openView(buffer, view);
    ASSERT_EQ(replySize(view), whole.size());
    const std::size_t SPARE = 8;
    for (const std::size_t room :
         {std::size_t{0}, whole.size() - 1, whole.size(), whole.size() + 3}) {
        std::string block(room + SPARE, '#');
        EXPECT_EQ(writeReply(view, &block[0], room), whole.size());
        const std::string expected = room < whole.size()
                                         ? std::string(room + SPARE, '#')
                                         : whole + std::string(room + SPARE - whole.size(), '#');
        EXPECT_EQ(block, expected) << "room " << room;
    }
    closeView(buffer, view);
}

// Sizes that cannot occur in memory, set by hand: the sum must not wrap round
// to a small size that a caller would allocate and then overrun.
TEST(ReplyTextTest, RefusesToSizeAReplyLargerThanMemory)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<a> |", FIXED_TIME);
    HistoryView view;
    openView(buffer, view);
    const HistoryView real = view;
    char block[4] = "###";
    view.textBytes = std::numeric_limits<std::size_t>::max() - 10;
    EXPECT_EQ(replySize(view), REPLY_TOO_LONG);
    view.textBytes = real.textBytes;
    view.terminators = std::numeric_limits<std::size_t>::max() / 3;
    EXPECT_EQ(replySize(view), REPLY_TOO_LONG);
    // Not even a caller that offers all of memory gets it written.
    EXPECT_EQ(writeReply(view, block, REPLY_TOO_LONG), REPLY_TOO_LONG);
    EXPECT_STREQ(block, "###");
    closeView(buffer, view);
}

// Whatever a line holds, a row of the reply starts with a stamp only where
// the plugin wrote one, no other text has a stamp's shape, and no control,
// separator or bidi control but TAB and LF is sent.
void expectNoForgedRow(const std::string& reply)
{
    const std::regex stampShape(R"(\[\d\d-\d\d-\d)");
    EXPECT_EQ(std::distance(std::sregex_iterator(reply.begin(), reply.end(), stampShape),
                            std::sregex_iterator()),
              3);
    // The header ends with the line feed before the first stored line.
    for (std::size_t row = reply.find('\n', BANNER.size()); row != std::string::npos;
         row = reply.find('\n', row + 1))
        EXPECT_TRUE(reply.compare(row + 1, FIXED_STAMP.size(), FIXED_STAMP) == 0 ||
                    reply.compare(row + 1, 2, "  ") == 0)
            << "row at " << row;
    EXPECT_TRUE(std::none_of(reply.begin(), reply.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == '\x7f';
    }));
    for (const char* character :
         {"\xe2\x80\xa8", "\xe2\x80\xa9", "\xef\xb7\x90", "\xef\xb7\x91", "\xe2\x80\xaa",
          "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae", "\xe2\x81\xa6",
          "\xe2\x81\xa7", "\xe2\x81\xa8", "\xe2\x81\xa9"})
        EXPECT_EQ(reply.find(character), std::string::npos);
}

class StoredTextTest : public ::testing::TestWithParam<StoredTextCase> {};

// A line is stored so that none of it can pass for another user's stored
// line, and every byte no rule names is kept.
TEST_P(StoredTextTest, ShowsTheLineSoThatNoneOfItPassesForAStoredLine)
{
    ScopedBuffer buffer;
    appendLine(buffer, "<before> x", FIXED_TIME);
    appendLine(buffer, GetParam().line.data(), GetParam().line.size(), FIXED_TIME);
    appendLine(buffer, "<after> y", FIXED_TIME);
    const std::string reply = replyString(buffer);
    EXPECT_EQ(reply, BANNER + "Here are the last 3 lines of mainchat.\n" + FIXED_STAMP +
                         "<before> x\n" + FIXED_STAMP + GetParam().shown + "\n" + FIXED_STAMP +
                         "<after> y|");
    expectNoForgedRow(reply);
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredTextTest, ::testing::ValuesIn(storedTextCases()),
                         caseName<StoredTextCase>);

}  // namespace
