#include "testkit/ExpectedTexts.h"
#include "tests/support/CaptureCases.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/StoredTextCases.h"
#include "tests/support/TestValues.h"

#include <windows.h>

#include <array>
#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string EMPTY_REPLY = BANNER + EMPTY_TEXT;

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
        EXPECT_TRUE(
            std::regex_search(line, stamp, CLOCK_STAMP, std::regex_constants::match_continuous))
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
        fakeHost = FakeHost{};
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
        reply,
        std::regex(BANNER + "Here are the last 2 lines of mainchat\\.\n"
                            R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] <alice> good morning)"
                            "\n"
                            R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] <bob> morning, alice\|)")))
        << reply;
}

// A moment, its fields from the year down, so that moments compare as times do.
using Moment = std::array<unsigned long, 7>;

Moment momentOf(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

// The moment the stamp that starts the line shows: day, month and year in
// that order.
Moment stampedMoment(const std::string& line)
{
    std::smatch field;
    if (!std::regex_search(line, field, CLOCK_STAMP, std::regex_constants::match_continuous)) {
        ADD_FAILURE() << "no stamp: " << line;
        return {};
    }
    Moment moment;
    const int groups[] = {3, 2, 1, 4, 5, 6, 7};
    for (std::size_t i = 0; i < moment.size(); ++i)
        moment[i] = std::stoul(field[groups[i]].str());
    return moment;
}

// The stamp is the local time the DLL read as it stored the line: no earlier
// than a reading just before the line was said, no later than one just
// after. Whole moments are compared, so a second, a minute or a day turning
// over in between is no failure; any field misread or misplaced, such as day
// and month swapped, puts the stamp outside (a swap only shows on a day whose
// number is not its month's).
TEST_F(ChatHistoryTest, StampsALineWithTheLocalTimeItWasStoredAt)
{
    SYSTEMTIME before;
    GetLocalTime(&before);
    ASSERT_TRUE(say("<a> what time is it?|"));
    SYSTEMTIME after;
    GetLocalTime(&after);

    const std::string reply = askHistory();
    const std::size_t line = reply.find('\n', BANNER.size()) + 1;
    const Moment stamped = stampedMoment(reply.substr(line));
    EXPECT_LE(momentOf(before), stamped) << reply;
    EXPECT_LE(stamped, momentOf(after)) << reply;
}

TEST_F(ChatHistoryTest, RepliesToTheUserWhoAsked)
{
    say("<alice> hi|");
    void* const carol = reinterpret_cast<void*>(0xC0FFEE);
    askHistory(carol);
    EXPECT_EQ(fakeHost.sent.back().user, carol);
}

// A line is stored before each message: whatever the message, it stays.
class CaptureFilterTest : public ChatHistoryTest,
                          public ::testing::WithParamInterface<CaptureCase> {
protected:
    void SetUp() override
    {
        ChatHistoryTest::SetUp();
        say("<keep> stored before|");
    }
};

TEST_P(CaptureFilterTest, StoresNickLinesWithoutTheirLastByte)
{
    const CaptureCase& c = GetParam();
    EXPECT_TRUE(plugin.onPublicMessage(nullptr, c.message.data(), c.length));
    std::vector<std::string> expected = {"<keep> stored before"};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(replyLines(askHistory()), expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, CaptureFilterTest, ::testing::ValuesIn(CAPTURE_CASES),
                         caseName<CaptureCase>);

class StoredTextTest : public ChatHistoryTest,
                       public ::testing::WithParamInterface<StoredTextCase> {};

// What a user sends is stored so that no row of the reply but a stored
// line's first starts at the edge, and no stamp but the plugin's is in it.
TEST_P(StoredTextTest, NothingInAMessageCanPassForAStoredLine)
{
    say(GetParam().line + "|");
    const std::string reply = askHistory();
    const std::string start = BANNER + "Here are the last 1 lines of mainchat.\n";
    ASSERT_EQ(reply.compare(0, start.size(), start), 0) << reply;
    const std::string line = reply.substr(start.size());
    std::smatch stamp;
    ASSERT_TRUE(std::regex_search(line, stamp, CLOCK_STAMP, std::regex_constants::match_continuous))
        << line;
    EXPECT_EQ(line.substr(stamp.length()), GetParam().shown + "|");
    EXPECT_EQ(reply.find('\r'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredTextTest, ::testing::ValuesIn(storedTextCases()),
                         caseName<StoredTextCase>);

TEST_F(ChatHistoryTest, TerminatorInsideALineCannotEndTheReplyEarly)
{
    say("<mallory> hi|$ForceMove 10.0.0.1|");
    const std::string reply = askHistory();
    EXPECT_EQ(replyLines(reply), std::vector<std::string>{"<mallory> hi&#124;$ForceMove 10.0.0.1"});
}

TEST_F(ChatHistoryTest, ForeignCommandIdentifierSendsNothing)
{
    say("<a> hi|");
    for (std::int32_t foreign : {std::numeric_limits<std::int32_t>::min(), -1, 0, 6, 8,
                                 std::numeric_limits<std::int32_t>::max()})
        fakeHost.commands.back().handler(foreign, nullptr, 0, 0, 0);
    EXPECT_TRUE(fakeHost.sent.empty());
    EXPECT_EQ(replyLines(askHistory()), std::vector<std::string>{"<a> hi"});
}

// Lines of megabytes are stored byte for byte, cut at a NUL like any other,
// and evicted like any other.
TEST_F(ChatHistoryTest, MegabyteLinesAreKeptWholeAndEvictedLikeAnyOther)
{
    const std::size_t MEGABYTE = 1024 * 1024;
    restartWithCapacity("2");
    std::vector<std::string> stored;
    for (int i = 0; i < 3; ++i) {
        std::string line = "<big> " + std::to_string(i) + " ";
        // Bytes above 127 only, so none of them is a terminator.
        for (std::size_t b = 0; line.size() < 3 * MEGABYTE; ++b)
            line += static_cast<char>(0x80 + (b * 7 + static_cast<std::size_t>(i)) % 0x80);
        stored.push_back(line);
        if (i == 2)
            line[MEGABYTE] = '\0';
        EXPECT_TRUE(say(line + "|"));
    }
    stored[2].resize(MEGABYTE);

    const std::vector<std::string> lines = replyLines(askHistory());
    ASSERT_EQ(lines.size(), 2u);
    // Compared without gtest's printing of megabytes on a mismatch.
    EXPECT_TRUE(lines[0] == stored[1]) << lines[0].size() << " bytes";
    EXPECT_TRUE(lines[1] == stored[2]) << lines[1].size() << " bytes";
}

struct EvictionCase {
    const char* name;
    const char* capacity;  // the settings file's; null: none, the default
    int said;
    int firstKept;
};

class EvictionTest : public ChatHistoryTest, public ::testing::WithParamInterface<EvictionCase> {};

TEST_P(EvictionTest, KeepsTheNewestLinesOldestFirst)
{
    const EvictionCase& c = GetParam();
    if (c.capacity != nullptr)
        restartWithCapacity(c.capacity);
    for (const std::string& line : numbered(1, c.said))
        say(line + "|");
    EXPECT_EQ(replyLines(askHistory()), numbered(c.firstKept, c.said));
}

INSTANTIATE_TEST_SUITE_P(Capacities, EvictionTest,
                         ::testing::Values(EvictionCase{"HundredByDefault", nullptr, 130, 31},
                                           EvictionCase{"Three", "3", 4, 2},
                                           EvictionCase{"One", "1", 2, 2}),
                         caseName<EvictionCase>);

TEST_F(ChatHistoryTest, LinesCapturedAfterTheReplyDoNotChangeIt)
{
    say("<a> one|");
    const std::string first = askHistory();
    say("<a> two|");
    EXPECT_EQ(replyLines(first), std::vector<std::string>{"<a> one"});
    EXPECT_EQ(fakeHost.sent.front().bytes, first);
}

// The chat hook, called from inside SendTo on another thread, as another hub
// thread would.
OnPublicMessageFunction hookDuringSendTo = nullptr;
HANDLE chatThread = nullptr;
bool storedDuringSendTo = false;

DWORD WINAPI sayOnce(void*)
{
    hookDuringSendTo(nullptr, "<b> meanwhile|", 14);
    return 0;
}

void storeFromAnotherThread()
{
    chatThread = CreateThread(nullptr, 0, sayOnce, nullptr, 0, nullptr);
    ASSERT_NE(chatThread, nullptr);
    storedDuringSendTo = WaitForSingleObject(chatThread, 1000) == WAIT_OBJECT_0;
    // Waiting here any longer for a thread stuck on the lock would never end:
    // only SendTo's return can let it go.
}

// A host whose SendTo waits on another of its threads that chats must not
// find that thread waiting for the plugin's lock.
TEST_F(ChatHistoryTest, SendToRunsWithTheLockFree)
{
    say("<a> one|");
    hookDuringSendTo = plugin.onPublicMessage;
    fakeHost.duringSendTo = [](const SentMessage&) { storeFromAnotherThread(); };
    const std::string reply = askHistory();
    fakeHost.duringSendTo = nullptr;
    ASSERT_NE(chatThread, nullptr) << "the reply was never sent";
    const bool chatEnded = WaitForSingleObject(chatThread, 5000) == WAIT_OBJECT_0;
    CloseHandle(chatThread);
    chatThread = nullptr;
    ASSERT_TRUE(chatEnded) << "a line said while SendTo ran was still not stored 5 s after "
                              "SendTo returned: the plugin's lock was never released";
    EXPECT_TRUE(storedDuringSendTo)
        << "a line could not be stored while SendTo ran: the plugin held its lock across SendTo";
    EXPECT_EQ(replyLines(reply), std::vector<std::string>{"<a> one"});
    EXPECT_EQ(replyLines(askHistory()), (std::vector<std::string>{"<a> one", "<b> meanwhile"}));
}

}  // namespace
