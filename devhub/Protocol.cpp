/*
 * Cuts received bytes into messages and takes those messages apart. MessageFramer copies each
 * message out, and the parsing functions then answer views into the text they were given, which
 * must outlive them. splitCommand and the readers of private messages and user info build on
 * firstWord, and a signed private message ends in the same chatText check as public chat.
 */
#include "Protocol.h"

#include <algorithm>

namespace {

char asciiLower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

}  // namespace

void MessageFramer::append(const char* bytes, std::size_t count)
{
    // Once every message is taken the buffer can be emptied without moving any bytes.
    if (start == received.size()) {
        received.clear();
        start = 0;
    }
    received.append(bytes, count);
}

Framing MessageFramer::next(std::string& message)
{
    const std::size_t end = received.find('|', start);
    if (end == std::string::npos) {
        // At 65536 bytes without a terminator the message is too long whatever follows. TooLong
        // takes nothing out, so later calls answer it again.
        if (received.size() - start >= MAX_MESSAGE_BYTES)
            return Framing::TooLong;
        // Handled bytes are dropped only here, when no complete message is left, so a batch of
        // small messages does not shift the buffer for each one.
        received.erase(0, start);
        start = 0;
        return Framing::Incomplete;
    }
    // The limit counts the terminator: 65535 bytes before it pass, 65536 do not.
    if (end - start >= MAX_MESSAGE_BYTES)
        return Framing::TooLong;
    message.assign(received, start, end - start);
    start = end + 1;
    return Framing::Message;
}

bool isValidNick(std::string_view nick)
{
    if (nick.empty() || nick.size() > 64)
        return false;
    for (const char byte : nick) {
        const auto value = static_cast<unsigned char>(byte);
        // Compared as unsigned, so bytes from 128 up, such as those of UTF-8 letters, are allowed.
        if (value <= ' ' || value == 127 || byte == '$' || byte == '|' || byte == '<' ||
            byte == '>')
            return false;
    }
    return true;
}

bool sameNick(std::string_view a, std::string_view b)
{
    // The sizes come first, as std::equal reads as many bytes of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

Command splitCommand(std::string_view message)
{
    std::string_view argument;
    // The name keeps its "$": "$MyINFO $ALL bob" gives "$MyINFO" and "$ALL bob". Without a blank
    // the argument is empty.
    const std::string_view name = firstWord(message, &argument);
    return {name, argument};
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view firstWord(std::string_view text, std::string_view* rest)
{
    const std::size_t blank = text.find(' ');
    // Only one blank is taken off, so after two in a row the rest begins with a blank and its own
    // first word is empty.
    if (rest != nullptr)
        *rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    return text.substr(0, blank);
}

bool chatText(std::string_view message, std::string_view nick, std::string_view& text)
{
    // The size check guards the accesses after it. For "bob" the shortest match is "<bob> ", six
    // bytes with an empty text. The nick must match exactly, case included.
    if (message.size() < nick.size() + 3 || message[0] != '<' ||
        message.substr(1, nick.size()) != nick || message.substr(nick.size() + 1, 2) != "> ")
        return false;
    text = message.substr(nick.size() + 3);
    return true;
}

// Given "bob From: al $<al> hi", the target is "bob", the word after "From: " must be "al", and
// "<al> hi" must pass chatText for "al". `target` is written even when the answer is false, so it
// counts only after true.
bool privateMessageTarget(std::string_view argument, std::string_view sender,
                          std::string_view& target)
{
    std::string_view rest;
    target = firstWord(argument, &rest);
    if (target.empty() || !startsWith(rest, "From: "))
        return false;
    rest.remove_prefix(6);
    std::string_view signature;
    if (firstWord(rest, &signature) != sender || signature.empty() || signature[0] != '$')
        return false;
    std::string_view text;
    return chatText(signature.substr(1), sender, text);
}

std::string_view myInfoNick(std::string_view argument)
{
    // Any other form answers an empty nick; "$ALL bob text" answers "bob".
    if (!startsWith(argument, "$ALL "))
        return {};
    return firstWord(argument.substr(5));
}

std::string escapeChatText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char byte : text) {
        if (byte == '|')
            escaped += "&#124;";
        else if (byte == '$')
            escaped += "&#36;";
        else
            escaped += byte;
    }
    return escaped;
}
