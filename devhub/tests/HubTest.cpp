// The hub's core with a fake plugin and no sockets: sessions are ids, input
// is bytes, and the test plays the loop, sending whatever output it takes.

#include "devhub/Hub.h"
#include "devhub/LockKey.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// "!reply" answers its caller with `replySize` bytes; "!quiet" answers
// nothing.
class FakePlugins final : public HubPlugins {
public:
    // The message is kept as it came, its closing "|" included, and the tests compare it so.
    void publicMessage(std::string_view message) override { heard.emplace_back(message); }

    bool runCommand(std::string_view text, void* user) override
    {
        // Without a space, find gives npos and substr takes the whole text, so "!reply" and
        // "!reply now" are the same command.
        const std::string_view command = text.substr(0, text.find(' '));
        if (command == "!quiet")
            return true;
        // The hub is expected to treat a line whose command is refused here as ordinary chat.
        if (command != "!reply")
            return false;
        ++replies;
        // This calls back into the hub while the hub is still running the command. The running
        // number lets a test tell the replies apart; the first one, at the default size, is 9 +
        // 100 + 1 = 110 bytes.
        hub->deliver(user,
                     "<Fake> " + std::to_string(replies) + " " + std::string(replySize, 'r') + "|");
        return true;
    }

    std::vector<std::string> helpLines() const override { return {"EN help", "RO help"}; }

    Hub* hub = nullptr;
    std::size_t replySize = 100;
    int replies = 0;
    std::vector<std::string> heard;
};

class HubCore : public testing::Test {
protected:
    // The hub and the plugins refer to each other, so one direction has to be set after both
    // exist; "!reply" needs this pointer.
    HubCore() { plugins.hub = &hub; }

    void send(SessionId id, std::string_view bytes) { hub.receive(id, bytes.data(), bytes.size()); }

    // All the output waiting for the session, as the loop would send it.
    std::string take(SessionId id)
    {
        std::string taken;
        // The output may come in several pieces. Each is copied before sent() is called, as the
        // view points at bytes the hub holds and may then let go.
        for (std::string_view next; !(next = hub.output(id)).empty();) {
            taken += next;
            hub.sent(id, next.size());
        }
        return taken;
    }

    // As much as a slow reader takes at once.
    std::string takeSome(SessionId id, std::size_t most)
    {
        // substr cuts to what is there, so fewer than `most` bytes may be taken, and sent() is
        // told the real count.
        const std::string_view next = hub.output(id).substr(0, most);
        const std::string taken(next);
        hub.sent(id, taken.size());
        return taken;
    }

    // Plays a client's whole login and leaves the new session's output empty. Users already logged
    // in still have the newcomer's arrival waiting, which is why tests take and discard their
    // output afterwards.
    SessionId login(std::string_view nick)
    {
        const SessionId id = hub.open(now);
        const std::string greeting = take(id);
        // The lock starts after the 6 characters of "$Lock " and runs to the next space.
        const std::size_t lock = greeting.find("$Lock ") + 6;
        const std::string key = keyForLock(greeting.substr(lock, greeting.find(' ', lock) - lock));
        // Two messages in one delivery, so the hub has to split them at "|" itself.
        send(id, "$Key " + key + "|$ValidateNick " + std::string(nick) + "|");
        // This message completes the login. The escape \x01 ends at the "$", which is no hex
        // digit; a digit or a letter from a to f there would be read as part of it.
        send(id, "$MyINFO $ALL " + std::string(nick) + " x$ $LAN(T3)\x01$$0$|");
        welcomed = take(id);
        EXPECT_NE(welcomed.find("<Hub> Welcome to the development hub"), std::string::npos);
        return id;
    }

    void chat(SessionId id, std::string_view nick, std::string_view text)
    {
        send(id, "<" + std::string(nick) + "> " + std::string(text) + "|");
    }

    // Read once for each test; time then moves when a test hands tick() a later value, so nothing
    // sleeps.
    Clock::time_point now = Clock::now();
    std::string welcomed;  // what the last login received
    FakePlugins plugins;
    // Declared after the plugins, as its constructor takes a reference to them; it is also
    // destroyed before them.
    Hub hub{plugins, HubSettings{}};
};

TEST_F(HubCore, ChatReachesEveryoneAndTheCommandsReplyTheCallerAlone)
{
    const SessionId alice = login("alice");
    const SessionId bob = login("bob");
    take(alice);
    chat(bob, "bob", "hello");
    chat(bob, "bob", "!reply");
    chat(bob, "bob", "!nosuchcommand");
    // The unknown command reaches alice as chat, while neither "!reply" nor its answer does.
    EXPECT_EQ(take(alice), "<bob> hello|<bob> !nosuchcommand|");
    EXPECT_EQ(take(bob),
              "<bob> hello|<Fake> 1 " + std::string(100, 'r') + "|<bob> !nosuchcommand|");
    EXPECT_EQ(plugins.heard, (std::vector<std::string>{"<bob> hello|", "<bob> !nosuchcommand|"}));
}

TEST_F(HubCore, TheWelcomeShowsTheHelpLinesOfEveryLanguage)
{
    login("alice");
    // The lines are joined by newlines under one closing "|", so the client gets a single message.
    EXPECT_NE(welcomed.find("<Hub> Welcome to the development hub, alice.\nEN help\nRO help|"),
              std::string::npos)
        << welcomed;
}

// What the hub prints while it runs, captured from the standard output, each
// line without its time.
class HubLogCapture {
public:
    // `captured` is declared before `saved` and so already exists when its buffer is installed
    // here; swapping the two members would break this.
    HubLogCapture() : saved(std::cout.rdbuf(captured.rdbuf())) {}
    // Puts the old buffer back before `captured` is destroyed, so that std::cout is not left with
    // a dangling one.
    ~HubLogCapture() { std::cout.rdbuf(saved); }

    std::vector<std::string> lines() const
    {
        static const std::regex stamped(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*)$)");
        std::vector<std::string> texts;
        std::istringstream in(captured.str());
        for (std::string line; std::getline(in, line);) {
            std::smatch match;
            EXPECT_TRUE(std::regex_match(line, match, stamped)) << line;
            // A line without a stamp leaves the match empty; it is then kept whole, so the
            // comparison shows it too.
            texts.push_back(match.size() > 1 ? match[1].str() : line);
        }
        return texts;
    }

private:
    std::ostringstream captured;
    std::streambuf* saved;
};

TEST_F(HubCore, LogsLoginsChatCommandsWithTheirReplysSizeAndDepartures)
{
    // Must come before the login, or its line would go to the real output.
    HubLogCapture log;
    const SessionId alice = login("alice");
    // The line break has to appear in the log as a backslash and an n, so that one message stays
    // one log line.
    chat(alice, "alice", "hello\nthere");
    chat(alice, "alice", "!reply now");
    chat(alice, "alice", "!quiet");
    // "<alice> " and 300 letters make 308 bytes; the log shows the first 200, which is 8 + 192,
    // then the full size.
    chat(alice, "alice", std::string(300, 'w'));
    hub.closed(alice);
    hub.removeGone();
    const std::string replySize = std::to_string(std::string_view("<Fake> 1 |").size() + 100);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "alice logged in",
                               "<alice> hello\\nthere",
                               "alice ran !reply now: reply of " + replySize + " bytes",
                               "alice ran !quiet: no reply",
                               "<alice> " + std::string(192, 'w') + "... (308 bytes)",
                               "alice left",
                           }));
}

TEST_F(HubCore, RefusedConnectionsGoOnceTheirAnswerIsSent)
{
    const SessionId wrong = hub.open(now);
    const SessionId stranger = hub.open(now);
    take(wrong);
    take(stranger);
    // The nick follows the wrong key in the same delivery and must get no answer of its own.
    send(wrong, "$Key wrong|$ValidateNick mallory|");
    send(stranger, "GET / HTTP/1.1\r\n|");
    EXPECT_FALSE(hub.reading(wrong));
    EXPECT_FALSE(hub.reading(stranger));
    // Both are refused but their answers still wait, so neither may be removed yet.
    EXPECT_TRUE(hub.removeGone().empty());
    EXPECT_EQ(take(wrong), "<Hub> Wrong key.|");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(take(stranger).rfind("<Hub> This is a Direct Connect hub", 0), 0u);
    EXPECT_EQ(hub.removeGone(), (std::vector<SessionId>{wrong, stranger}));
}

TEST_F(HubCore, ConnectionsThatDoNotLogInInTimeGo)
{
    const SessionId alice = login("alice");
    const SessionId silent = hub.open(now);
    hub.tick(now + HubSettings{}.loginTimeout - std::chrono::seconds(1));
    EXPECT_TRUE(hub.removeGone().empty());
    // The limit itself counts as too late: one second less keeps the session, exactly the timeout
    // removes it. alice was opened at the same moment and stays because she is logged in.
    hub.tick(now + HubSettings{}.loginTimeout);
    EXPECT_EQ(hub.removeGone(), std::vector<SessionId>{silent});
    EXPECT_TRUE(hub.reading(alice));
}

TEST_F(HubCore, AFullHubTurnsNewcomersAwayAndIdsAreNeverReused)
{
    std::vector<SessionId> users;
    for (std::size_t n = 0; n < MAX_SESSIONS; ++n)
        users.push_back(login("user" + std::to_string(n)));
    // 0 is no session, so it serves as the refusal.
    EXPECT_EQ(hub.open(now), 0u);
    hub.closed(users[0]);
    // Clears the arrivals of the later users, so that what comes next is the departure alone,
    // which is announced by removeGone().
    take(users[1]);
    EXPECT_EQ(hub.removeGone(), std::vector<SessionId>{users[0]});
    EXPECT_EQ(take(users[1]), "$Quit user0|");
    EXPECT_GT(hub.open(now), users.back());
    // A reference a plugin kept for the user who left reaches no one.
    const std::size_t queued = hub.queuedOutput();
    // The reference is the id itself widened to a pointer, not an address, so nothing may
    // dereference it.
    hub.deliver(reinterpret_cast<void*>(static_cast<std::uintptr_t>(users[0])), "late|");
    EXPECT_EQ(hub.queuedOutput(), queued);
}

TEST_F(HubCore, EachHubCountsItsOwnQueuedOutputToTheByte)
{
    FakePlugins otherPlugins;
    Hub other(otherPlugins, HubSettings{});
    otherPlugins.hub = &other;
    const SessionId elsewhere = other.open(now);
    const std::size_t otherQueued = other.queuedOutput();
    EXPECT_GT(otherQueued, 0u);

    const SessionId alice = login("alice");
    const SessionId bob = login("bob");
    take(alice);
    // bob's own output was already taken inside login().
    EXPECT_EQ(hub.queuedOutput(), 0u);
    chat(alice, "alice", "hello");
    // The speaker gets the message back too, so its 14 bytes count twice: 28, then 25 once alice
    // has taken 3.
    EXPECT_EQ(hub.queuedOutput(), 2 * std::string_view("<alice> hello|").size());
    takeSome(alice, 3);
    EXPECT_EQ(hub.queuedOutput(), 2 * std::string_view("<alice> hello|").size() - 3);
    // Dropped or closed, a session's output leaves the count at once.
    hub.closed(bob);
    // bob's unread 14 bytes go, and 25 - 14 = 11 remain for alice. No "$Quit" is counted, as
    // removeGone() has not run.
    EXPECT_EQ(hub.queuedOutput(), std::string_view("<alice> hello|").size() - 3);
    take(alice);
    EXPECT_EQ(hub.queuedOutput(), 0u);
    EXPECT_EQ(other.queuedOutput(), otherQueued);
    EXPECT_EQ(other.output(elsewhere).substr(0, 6), "$Lock ");
}

TEST_F(HubCore, AClientThatStopsReadingOrdinaryMessagesIsDropped)
{
    const SessionId stalled = login("stalled");
    const SessionId talker = login("talker");
    const std::string text(60000, 'z');
    while (hub.removeGone().empty()) {
        // Ends the test instead of looping on if the backlog grows well past its bound with no
        // drop.
        ASSERT_LT(hub.output(stalled).size() + 0, MAX_UNREAD_OUTPUT + 2 * text.size());
        chat(talker, "talker", text);
        // The talker receives its own chat, so without this its output would pile up as well.
        take(talker);
        hub.tick(now);
    }
    EXPECT_EQ(hub.output(stalled), "");
    // All that was queued for the dropped client is gone; what is left is the notice to the
    // talker.
    EXPECT_EQ(hub.queuedOutput(), std::string_view("$Quit stalled|").size());
}

// A flood of commands is served one answer at a time, as fast as the
// flooder reads, and every other client's chat goes on meanwhile.
TEST_F(HubCore, AFloodersCommandsWaitForItsOutputWhileOthersChat)
{
    // Each answer alone is over the bound.
    plugins.replySize = MAX_OUTPUT_BEFORE_INPUT_WAITS;
    const SessionId alice = login("alice");
    const SessionId flooder = login("flood");
    take(alice);
    std::string flood;
    for (int n = 0; n < 600; ++n)
        flood += "<flood> !reply|";
    send(flooder, flood + "<flood> after the flood|");
    // The first answer alone exceeds the bound, so the other 599 commands and the chat line stay
    // unhandled.
    EXPECT_EQ(plugins.replies, 1);
    EXPECT_FALSE(hub.reading(flooder));
    EXPECT_TRUE(hub.reading(alice));

    chat(alice, "alice", "still here");
    hub.tick(now);
    EXPECT_EQ(take(alice), "<alice> still here|");
    EXPECT_EQ(plugins.replies, 1);

    // The next command goes in once no more than the bound waits.
    takeSome(flooder, hub.queuedOutput() - MAX_OUTPUT_BEFORE_INPUT_WAITS - 1);
    // alice's output is empty, so the hub's total was the flooder's alone, and it now stands one
    // byte over the bound: still too much.
    hub.tick(now);
    EXPECT_EQ(plugins.replies, 1);
    // This byte brings it to exactly the bound, which is enough for the next command.
    takeSome(flooder, 1);
    hub.tick(now);
    EXPECT_EQ(plugins.replies, 2);

    // Read to the end, every command is answered, and what the flooder said
    // after them comes after.
    for (int pass = 0; pass < 1000 && hub.output(alice).empty(); ++pass) {
        // Each pass makes room for one more answer. The loop stops when alice receives something,
        // and its limit of 1000 passes leaves room for the 598 commands left.
        take(flooder);
        hub.tick(now);
    }
    EXPECT_EQ(plugins.replies, 600);
    EXPECT_EQ(take(alice), "<flood> after the flood|");
    EXPECT_TRUE(hub.reading(flooder));
}

}  // namespace
