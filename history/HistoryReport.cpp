#include "HistoryReport.h"

#include "Version.h"

#include <cstring>

namespace {

const char BANNER[] =
    "<VivuvozIzuzOr> history plugin for Tivora version " HISTORY_VERSION " by quellmor\n";
const char EMPTY_REPORT[] = "There are currently no recorded chatter in the history list.|";
// A "|" inside a line would end the message early on the client and let the
// rest of the line pass as a protocol command of its own.
const char ESCAPED_TERMINATOR[] = "&#124;";

void appendEscaped(std::string& report, const std::string& text)
{
    const char* rest = text.data();
    const char* end = rest + text.size();
    while (const void* bar = std::memchr(rest, '|', static_cast<std::size_t>(end - rest))) {
        const char* found = static_cast<const char*>(bar);
        report.append(rest, found);
        report += ESCAPED_TERMINATOR;
        rest = found + 1;
    }
    report.append(rest, end);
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
    // Each line adds its line feed; only an escaped "|" can make it longer.
    report.reserve(report.size() + header.size() + buffer.textBytes + buffer.count + 1);
    report += header;
    for (const HistoryEntry* entry = buffer.head; entry != nullptr; entry = entry->next) {
        report += '\n';
        if (entry->holdsTerminator)
            appendEscaped(report, entry->text);
        else
            report += entry->text;
    }
    report += '|';
    return report;
}
