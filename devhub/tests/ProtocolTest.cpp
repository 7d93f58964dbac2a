// The hub protocol's text side: framing, nicks and the few messages the hub
// reads, each as a table of what a client may send.

#include "devhub/Protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// Every complete message, fed `chunk` bytes at a time; stops at the first
// that is too long.
std::vector<std::string> frame(std::string_view stream, std::size_t chunk, Framing& last)
{
    MessageFramer framer;
    std::vector<std::string> messages;
    std::string message;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::string_view part = stream.substr(at, chunk);
        framer.append(part.data(), part.size());
        // One chunk may complete several messages, so the framer is drained before it gets more.
        // What ended the draining stays in `last` for the caller to check.
        while ((last = framer.next(message)) == Framing::Message)
            messages.push_back(message);
        if (last == Framing::TooLong)
            break;
    }
    return messages;
}

TEST(HubFraming, CutsMessagesAtTheTerminatorHoweverTheBytesArrive)
{
    // Two terminators in a row make an empty message, and a zero byte is ordinary text. The last
    // message has no terminator, so it is not returned and the state at the end is Incomplete.
    const std::string stream = "$Key abc||<alice> one|<alice> \0two|$MyINFO $ALL al"s;
    const std::vector<std::string> expected = {"$Key abc", "", "<alice> one", "<alice> \0two"s};
    // From one byte at a time, which splits every message, to the whole stream in one piece.
    for (const std::size_t chunk : {1u, 3u, 8u, 1000u}) {
        Framing last = Framing::Message;
        EXPECT_EQ(frame(stream, chunk, last), expected) << "chunks of " << chunk;
        EXPECT_EQ(last, Framing::Incomplete) << "chunks of " << chunk;
    }
}

TEST(HubFraming, RefusesAMessageOf64KiBTerminatorIncluded)
{
    // The limit counts the terminator, so the longest text that can pass is one byte shorter.
    const std::string largest(MAX_MESSAGE_BYTES - 1, 'x');
    struct Case {
        std::string stream;
        std::size_t messages;
        Framing last;
    };
    // With the terminator the longest text fills the limit exactly and passes. One more byte is
    // refused even before a terminator comes, while the longest text alone still has room for one
    // and waits. In the last case "ok" is delivered before the refusal.
    const Case cases[] = {
        {largest + "|", 1, Framing::Incomplete},
        {largest + "x|", 0, Framing::TooLong},
        // No terminator yet, and no room left for one.
        {largest + "x", 0, Framing::TooLong},
        {largest, 0, Framing::Incomplete},
        {"ok|" + largest + "x", 1, Framing::TooLong},
    };
    for (const Case& c : cases) {
        // The small chunk makes the framer gather a message over many appends; the large one hands
        // it over at once. Both must give the same answer.
        for (const std::size_t chunk : {4096u, 100000u}) {
            Framing last = Framing::Message;
            EXPECT_EQ(frame(c.stream, chunk, last).size(), c.messages) << c.stream.size();
            EXPECT_EQ(last, c.last) << c.stream.size() << " in chunks of " << chunk;
        }
    }
}

TEST(HubNicks, ValidAreOneTo64BytesWithoutBlanksControlsOrProtocolSyntax)
{
    // The refused signs have a meaning in the protocol: | ends a message, $ starts a command, and
    // < and > enclose the sender of a chat line. A byte above 0x7F is allowed, as nicks need not
    // be ASCII.
    const struct {
        std::string nick;
        bool valid;
    } cases[] = {
        {"alice", true},
        {"\xe4ve", true},
        {std::string(64, 'x'), true},
        {"", false},
        {std::string(65, 'x'), false},
        {"two words", false},
        {"tab\there", false},
        {"nul\0"s, false},
        {"del\x7f", false},
        {"dollar$", false},
        {"pipe|", false},
        {"<angle", false},
        {"angle>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidNick(c.nick), c.valid) << c.nick;
}

TEST(HubNicks, TheSameWhateverTheCaseOfAsciiLettersOnly)
{
    // Capital and small ASCII letters differ by 0x20, but so do [ and {, or @ and `, which stand
    // just outside the letters. Comparing without that bit would take these for the same nick.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"alice", "alice", true},   {"alice", "ALICE", true},    {"Hub", "hUB", true},
        {"alice", "alicea", false}, {"\xe4ve", "\xc4ve", false},  // "ä" and "Ä" in Windows-1252
        {"[x]", "{x}", false},  // 32 apart, but not letters
        {"@", "`", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameNick(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(HubMessages, ChatCountsOnlyWhenSignedByItsSender)
{
    // An empty chat is still alice's chat, so the result and not the text tells whether it was
    // found. "<alicea>" shows that the nick must match up to its closing bracket, and a second
    // signature is plain text.
    const struct {
        const char* message;
        const char* text;  // null: not alice's chat
    } cases[] = {
        {"<alice> hello", "hello"},
        {"<alice> ", ""},
        {"<alice> <bob> nested", "<bob> nested"},
        {"<bob> forged", nullptr},
        {"<alicea> twin", nullptr},
        {"<alice>no blank", nullptr},
        {"<alice", nullptr},
        {"alice> hello", nullptr},
    };
    for (const auto& c : cases) {
        std::string_view text;
        const bool found = chatText(c.message, "alice", text);
        EXPECT_EQ(found, c.text != nullptr) << c.message;
        // The text means something only after a match, and a null expectation must not reach the
        // comparison.
        if (found && c.text != nullptr)
            EXPECT_EQ(text, c.text) << c.message;
    }
}

TEST(HubMessages, PrivateMessageNeedsItsSenderInBothPlaces)
{
    // The sender stands after "From: " and again in the signature after the dollar, and both must
    // be alice. An empty text is allowed, an empty target is not.
    const struct {
        const char* argument;  // after "$To: "
        const char* target;  // null: refused
    } cases[] = {
        {"bob From: alice $<alice> psst", "bob"},
        {"bob From: alice $<alice> ", "bob"},
        {"bob From: carol $<carol> forged sender", nullptr},
        {"bob From: alice $<carol> forged signature", nullptr},
        {"bob From: alice <alice> no dollar", nullptr},
        {"bob From: alice", nullptr},
        {"bob", nullptr},
        {" From: alice $<alice> no target", nullptr},
    };
    for (const auto& c : cases) {
        std::string_view target;
        const bool found = privateMessageTarget(c.argument, "alice", target);
        EXPECT_EQ(found, c.target != nullptr) << c.argument;
        if (found && c.target != nullptr)
            EXPECT_EQ(target, c.target) << c.argument;
    }
}

TEST(HubMessages, InfoNamesTheNickAfterAll)
{
    // The nick is the word after "$ALL ", up to the next blank or the end. An empty result means
    // there is none, which cannot be mistaken for a nick, since a valid one has at least one byte.
    EXPECT_EQ(myInfoNick("$ALL alice scripted$ $LAN(T3)\x01$$0$"), "alice");
    EXPECT_EQ(myInfoNick("$ALL alice"), "alice");
    EXPECT_EQ(myInfoNick("$ALL"), "");
    EXPECT_EQ(myInfoNick("alice $ALL alice"), "");
}

TEST(HubMessages, SplitsTheCommandNameFromItsArgument)
{
    // Only the first blank divides; later ones stay in the argument. Without a blank the whole
    // message is the name.
    const Command command = splitCommand("$GetINFO bob alice");
    EXPECT_EQ(command.name, "$GetINFO");
    EXPECT_EQ(command.argument, "bob alice");
    EXPECT_EQ(splitCommand("$GetNickList").argument, "");
}

TEST(HubMessages, HubTextCannotEndTheMessageOrStartACommand)
{
    // Only | and $ are replaced. The & is left alone, so text that is already escaped is not
    // escaped twice, and a line feed may stay because it does not end a message.
    EXPECT_EQ(escapeChatText("a|b$c &#124; \n"), "a&#124;b&#36;c &#124; \n");
}

}  // namespace
