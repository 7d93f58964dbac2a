#include "tests/support/PluginFixture.h"

#include <regex>
#include <string>
#include <vector>

namespace {

const std::string BANNER = "<VivuvozIzuzOr> history plugin for Tivora version 0.3 by quellmor\n";
const std::string EMPTY_REPLY =
    BANNER + "There are currently no recorded chatter in the history list.|";
const std::regex STAMP(R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] )");

// The reply's stored lines, stamps removed, after checking its frame: the
// banner, a header that counts the lines, and one final terminator.
std::vector<std::string> replyLines(const std::string& reply)
{
    std::vector<std::string> lines;
    EXPECT_EQ(reply.compare(0, BANNER.size(), BANNER), 0) << reply;
    EXPECT_EQ(reply.find('|'), reply.size() - 1) << reply;
    std::size_t at = reply.find('\n', BANNER.size());
    const std::string header = reply.substr(BANNER.size(), at - BANNER.size());
    while (at != std::string::npos && at < reply.size()) {
        const std::size_t next = reply.find('\n', at + 1);
        const std::string line =
            reply.substr(at + 1, (next == std::string::npos ? reply.size() - 1 : next) - at - 1);
        std::smatch stamp;
        EXPECT_TRUE(std::regex_search(line, stamp, STAMP,
                                      std::regex_constants::match_continuous))
            << line;
        lines.push_back(line.substr(stamp.length()));
        at = next;
    }
    EXPECT_EQ(header, "Here are the last " + std::to_string(lines.size()) + " lines of mainchat.");
    return lines;
}

class ChatHistoryTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }

    // Restarts the plugin with a settings file that holds the capacity.
    void restartWithCapacity(const std::string& capacity)
    {
        unload();
        writeFile(settingsPath(), capacity);
        load();
        recordingHost = RecordingHost{};
        ASSERT_NE(start(), nullptr);
    }
};

TEST_F(ChatHistoryTest, EmptyHistoryIsOneExactMessage)
{
    EXPECT_EQ(askHistory(), EMPTY_REPLY);
}

TEST_F(ChatHistoryTest, RepliesWithEveryChatLineOldestFirst)
{
    EXPECT_TRUE(say("<alice> good morning|"));
    EXPECT_TRUE(say("<bob> morning, alice|"));
    const std::string reply = askHistory();
    EXPECT_EQ(replyLines(reply),
              (std::vector<std::string>{"<alice> good morning", "<bob> morning, alice"}));
    EXPECT_TRUE(std::regex_match(
        reply, std::regex(BANNER + "Here are the last 2 lines of mainchat\\.\n"
                                   R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] <alice> good morning)"
                                   "\n"
                                   R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] <bob> morning, alice\|)")))
        << reply;
}

TEST_F(ChatHistoryTest, RepliesToTheUserWhoAsked)
{
    say("<alice> hi|");
    void* const carol = reinterpret_cast<void*>(0xC0FFEE);
    askHistory(carol);
    EXPECT_EQ(recordingHost.sent.back().user, carol);
}

struct CaptureCase {
    const char* name;
    std::string message;
    std::int32_t length;  // the bytes the host says it passes
    std::vector<std::string> stored;
};

class CaptureFilterTest : public ChatHistoryTest,
                          public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureFilterTest, StoresNickLinesWithoutTheirLastByte)
{
    const CaptureCase& c = GetParam();
    EXPECT_TRUE(plugin.onPublicMessage(nullptr, c.message.data(), c.length));
    const std::string reply = askHistory();
    if (c.stored.empty())
        EXPECT_EQ(reply, EMPTY_REPLY);
    else
        EXPECT_EQ(replyLines(reply), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CaptureFilterTest,
    ::testing::Values(
        CaptureCase{"LengthZero", "<a> hi|", 0, {}},
        CaptureCase{"LengthOne", "<", 1, {}},
        CaptureCase{"NegativeLength", "<a> hi|", -1, {}},
        CaptureCase{"Action", "* bob waves|", 12, {}},
        CaptureCase{"ProtocolCommand", "$Search Hub:a F?F?0?1?x|", 24, {}},
        CaptureCase{"NickAndTerminatorOnly", "<|", 2, {"<"}},
        CaptureCase{"LastByteIsNotTheTerminator", "<a> hello", 9, {"<a> hell"}},
        CaptureCase{"NulInside", std::string("<a> be\0fore|", 12), 12, {"<a> be"}},
        CaptureCase{"HighBytes", "<j\xf6rg> gr\xfc\xdf" "e \xe2\x82\xac|", 17,
                    {"<j\xf6rg> gr\xfc\xdf" "e \xe2\x82\xac"}},
        CaptureCase{"ProtocolLookalikes", "<a> $To: b From: a $<a> x|", 26,
                    {"<a> $To: b From: a $<a> x"}}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST_F(ChatHistoryTest, TerminatorInsideALineCannotEndTheReplyEarly)
{
    say("<mallory> hi|$ForceMove 10.0.0.1|");
    const std::string reply = askHistory();
    EXPECT_EQ(replyLines(reply),
              std::vector<std::string>{"<mallory> hi&#124;$ForceMove 10.0.0.1"});
}

TEST_F(ChatHistoryTest, ForeignCommandIdentifierSendsNothing)
{
    say("<a> hi|");
    for (std::int32_t foreign : {-1, 0, 6, 8})
        recordingHost.commands.back().handler(foreign, nullptr, 0, 0, 0);
    EXPECT_TRUE(recordingHost.sent.empty());
}

TEST_F(ChatHistoryTest, KeepsTheHundredNewestLinesByDefault)
{
    for (int i = 1; i <= 130; ++i)
        say("<n> " + std::to_string(i) + "|");
    const std::vector<std::string> lines = replyLines(askHistory());
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "<n> 31");
    EXPECT_EQ(lines.back(), "<n> 130");
}

TEST_F(ChatHistoryTest, SmallerCapacityEvictsTheOldest)
{
    restartWithCapacity("3");
    for (const char* line : {"<a> A|", "<a> B|", "<a> C|", "<a> D|"})
        say(line);
    EXPECT_EQ(replyLines(askHistory()), (std::vector<std::string>{"<a> B", "<a> C", "<a> D"}));
}

TEST_F(ChatHistoryTest, CapacityOneKeepsOnlyTheLatestLine)
{
    restartWithCapacity("1");
    say("<a> first|");
    say("<a> second|");
    EXPECT_EQ(replyLines(askHistory()), std::vector<std::string>{"<a> second"});
}

TEST_F(ChatHistoryTest, LinesCapturedAfterTheReplyDoNotChangeIt)
{
    say("<a> one|");
    const std::string first = askHistory();
    say("<a> two|");
    EXPECT_EQ(replyLines(first), std::vector<std::string>{"<a> one"});
    EXPECT_EQ(recordingHost.sent.front().bytes, first);
}

}  // namespace
