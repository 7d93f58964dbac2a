/*
 * Spells out the history reply expected for a list of texts: a banner, then either a note or a
 * header followed by one line per text, with a closing bar.
 */
#include "ReferenceReport.h"

#include "Version.h"

std::string referenceReport(const std::vector<std::string>& texts)
{
    std::string report =
        "<VivuvozIzuzOr> history plugin for Tivora version " HISTORY_VERSION " by quellmor\n";
    if (texts.empty())
        return report + "There are currently no recorded chatter in the history list.|";
    report += "Here are the last " + std::to_string(texts.size()) + " lines of mainchat.";
    for (const std::string& text : texts) {
        report += '\n';
        // A bar inside a text is escaped, so it cannot be taken for the one that ends the reply:
        // "a|b" becomes "a&#124;b".
        for (char c : text)
            if (c == '|')
                report += "&#124;";
            else
                report += c;
    }
    return report + '|';
}
