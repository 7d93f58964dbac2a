#include "HistoryReport.h"

#include "Version.h"

namespace {

const char BANNER[] =
    "<VivuvozIzuzOr> history plugin for Tivora version " HISTORY_VERSION " by quellmor\n";
const char EMPTY_REPORT[] = "There are currently no recorded chatter in the history list.|";
// A "|" inside a line would end the message early on the client and let the
// rest of the line pass as a protocol command of its own.
const char ESCAPED_TERMINATOR[] = "&#124;";

void appendEscaped(std::string& report, const std::string& text)
{
    std::size_t from = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', from)) {
        report.append(text, from, bar - from);
        report += ESCAPED_TERMINATOR;
        from = bar + 1;
    }
    report.append(text, from, std::string::npos);
}

// Each line also takes its line feed; only an escaped "|" can add more.
std::size_t storedBytes(const HistoryBuffer& buffer)
{
    std::size_t total = 0;
    for (const HistoryEntry* entry = buffer.head; entry != nullptr; entry = entry->next)
        total += entry->text.size() + 1;
    return total;
}

}  // namespace

std::string buildHistoryReport(const HistoryBuffer& buffer)
{
    std::string report = BANNER;
    if (buffer.count == 0) {
        report += EMPTY_REPORT;
        return report;
    }

    std::string header = "Here are the last " + std::to_string(buffer.count) + " lines of mainchat.";
    report.reserve(report.size() + header.size() + storedBytes(buffer) + 1);
    report += header;
    for (const HistoryEntry* entry = buffer.head; entry != nullptr; entry = entry->next) {
        report += '\n';
        appendEscaped(report, entry->text);
    }
    report += '|';
    return report;
}
