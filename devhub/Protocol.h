#pragma once

// The text side of the hub protocol: cutting a connection's bytes into
// messages, and reading the few messages the hub understands. A message is
// handled here without its "|" terminator.

#include <cstddef>
#include <string>
#include <string_view>

// Longer messages, terminator included, cost their sender the connection:
// nothing a client legitimately sends comes near it.
constexpr std::size_t MAX_MESSAGE_BYTES = 64 * 1024;

enum class Framing { Message, Incomplete, TooLong };

// Holds one connection's received bytes until their messages are complete.
class MessageFramer {
public:
    void append(const char* bytes, std::size_t count);
    // The next complete message, without its terminator.
    Framing next(std::string& message);

private:
    std::string received;
    std::size_t start = 0;  // of the first message not yet taken
};

// 1 to 64 bytes with no control byte, blank, or "$", "|", "<", ">", which
// would let the nick pass for protocol syntax elsewhere.
bool isValidNick(std::string_view nick);

// Whether two nicks name the same user: hubs of this protocol fold the case
// of ASCII letters, and only of those, when they compare nicks.
bool sameNick(std::string_view a, std::string_view b);

// "$Name argument": the name up to the first blank, the argument after it.
struct Command {
    std::string_view name;
    std::string_view argument;
};
Command splitCommand(std::string_view message);

bool startsWith(std::string_view text, std::string_view prefix);

// The first blank-separated word of a text, and the rest after the blank.
std::string_view firstWord(std::string_view text, std::string_view* rest = nullptr);

// The chat text of "<nick> text" when it comes from `nick`.
bool chatText(std::string_view message, std::string_view nick, std::string_view& text);

// "$To: <target> From: <sender> $<<sender>> text", given its argument. Answers
// the target when the message is well formed and signed by `sender` in both
// places.
bool privateMessageTarget(std::string_view argument, std::string_view sender,
                          std::string_view& target);

// "$MyINFO $ALL <nick> ...", given its argument: the nick it describes.
std::string_view myInfoNick(std::string_view argument);

// A text the hub writes into a chat message: "|" and "$" become the entities
// clients turn back into them.
std::string escapeChatText(std::string_view text);
