/*
 * Builds expected results in two separate steps. One rewrites a sent line from left to right into
 * its stored form, trying the fixed replacements first, then brackets and ESC, then the other
 * controls. The other joins texts already in stored form under the banner.
 */
#include "ReferenceReply.h"
#include "ExpectedTexts.h"

#include <cstddef>
#include <regex>
#include <utility>

namespace {

const std::string BREAK = "\n  ";

// Every run of bytes stored otherwise but the controls and the stamps.
const std::vector<std::pair<std::string, std::string>> REPLACED = {
    {"\r\n", BREAK},
    {"\n", BREAK},
    {"\r", BREAK},
    {"\v", BREAK},
    {"\f", BREAK},
    {"\xe2\x80\xa8", BREAK},
    {"\xe2\x80\xa9", BREAK},
    {"\xef\xb7\x90", BREAK},
    {"\xef\xb7\x91", BREAK},
    {"\xe2\x80\xaa", "<U+202A>"},
    {"\xe2\x80\xab", "<U+202B>"},
    {"\xe2\x80\xac", "<U+202C>"},
    {"\xe2\x80\xad", "<U+202D>"},
    {"\xe2\x80\xae", "<U+202E>"},
    {"\xe2\x81\xa6", "<U+2066>"},
    {"\xe2\x81\xa7", "<U+2067>"},
    {"\xe2\x81\xa8", "<U+2068>"},
    {"\xe2\x81\xa9", "<U+2069>"},
};

const std::regex DATE_START("[0-9]{2}-[0-9]{2}-[0-9]");
const std::regex
    WHOLE_STAMP("([0-9]{2}-[0-9]{2}-[0-9]{1,5} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3})\\]");

// What follows a "[" (the line's or ESC's) at `at`, as stored, and how
// many bytes of the line that takes: "(" when a date follows, with the
// whole stamp's shape up to ")" when that follows; "[" otherwise.
std::pair<std::string, std::size_t> bracket(const std::string& sent, std::size_t at)
{
    std::smatch match;
    const auto from = sent.begin() + static_cast<std::ptrdiff_t>(at);
    // Tried before the bare date, which a whole stamp also matches: the other order would leave
    // the closing "]" in place. "05-03-2007 09:04:07.045]" takes 24 bytes and ends in ")".
    if (std::regex_search(from, sent.end(), match, WHOLE_STAMP,
                          std::regex_constants::match_continuous))
        return {"(" + match[1].str() + ")", static_cast<std::size_t>(match.length())};
    if (std::regex_search(from, sent.end(), match, DATE_START,
                          std::regex_constants::match_continuous))
        return {"(", 0};
    return {"[", 0};
}

}  // namespace

std::string referenceReply(const std::vector<std::string>& texts)
{
    std::string reply = BANNER;
    if (texts.empty())
        return reply + EMPTY_TEXT;
    reply += "Here are the last " + std::to_string(texts.size()) + " lines of mainchat.";
    for (const std::string& text : texts) {
        reply += '\n';
        for (char c : text)
            if (c == '|')
                reply += "&#124;";
            else
                reply += c;
    }
    // The one raw "|" of the reply, since those inside texts were escaped above; EMPTY_TEXT brings
    // its own.
    return reply + '|';
}

std::string referenceStoredText(const std::string& sent)
{
    std::string stored;
    std::size_t at = 0;
    while (at < sent.size()) {
        bool replaced = false;
        // The first match wins, so "\r\n", listed ahead of "\r", gives one break and not two.
        for (const auto& [from, to] : REPLACED)
            if (!replaced && sent.compare(at, from.size(), from) == 0) {
                stored += to;
                at += from.size();
                replaced = true;
            }
        if (replaced)
            continue;
        // Unsigned, so that bytes above 127 are not negative and taken for controls below.
        const auto c = static_cast<unsigned char>(sent[at++]);
        // ESC is shown as "^[", whose bracket could start a stamp too, so it goes through the same
        // check.
        if (c == '[' || c == 0x1B) {
            const auto [shown, taken] = bracket(sent, at);
            stored += (c == '[' ? "" : "^") + shown;
            at += taken;
        } else if (c < 0x20 && c != '\t') {
            // Caret form: 0x07 becomes "^G" and NUL "^@"; a tab is kept.
            stored += {'^', static_cast<char>(c + 0x40)};
        } else if (c == 0x7F) {
            stored += "^?";
        } else {
            stored += static_cast<char>(c);
        }
    }
    return stored;
}
