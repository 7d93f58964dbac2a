/*
 * Builds the expected report by plain appending, with a text such as "a|b" written as "a&#124;b".
 */
#include "ReferenceReport.h"
#include "ExpectedTexts.h"

std::string referenceReport(const std::vector<std::string>& texts)
{
    std::string report = BANNER;
    if (texts.empty())
        return report + EMPTY_TEXT;
    report += "Here are the last " + std::to_string(texts.size()) + " lines of mainchat.";
    for (const std::string& text : texts) {
        // The line feed precedes each text, so the last one is followed directly by "|".
        report += '\n';
        for (char c : text)
            if (c == '|')
                report += "&#124;";
            else
                report += c;
    }
    return report + '|';
}
