/*
 * Appends banner, header and texts in order, escaping "|" inside a text so that it cannot end the
 * reply early.
 */
#include "ReferenceReply.h"
#include "ExpectedTexts.h"

std::string referenceReply(const std::vector<std::string>& texts)
{
    std::string reply = BANNER;
    // EMPTY_TEXT brings its own closing "|".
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
    return reply + '|';
}
