#include "HistoryReport.h"

#include "Terminator.h"

#include "ProductTexts.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

const char BANNER[] = HISTORY_BANNER;
const char EMPTY_REPORT[] = "There are currently no recorded chatter in the history list.|";
const char HEADER_START[] = "Here are the last ";
const char HEADER_END[] = " lines of mainchat.";

// The length of a literal, without its NUL.
template <std::size_t size>
constexpr std::size_t length(const char (&)[size])
{
    return size - 1;
}

// Room for the digits of any count.
using CountDigits = char[std::numeric_limits<std::uint32_t>::digits10 + 1];

std::size_t writeCount(std::uint32_t count, CountDigits& digits)
{
    return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr -
                                    digits);
}

char* copyBytes(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, size);
    return to + size;
}

const std::size_t WORDS = 16;

// A line's text, copied here rather than by a call into the C runtime: for a
// chat line the call costs as much as the copy. Whole blocks of a constant
// size, which the compiler copies inline, the last one ending where the text
// does.
char* copyText(char* to, const char* from, std::size_t size)
{
    if (size < WORDS)
        return std::copy(from, from + size, to);
    char* const end = to + size;
    const char* const fromEnd = from + size;
    for (; fromEnd - from > static_cast<std::ptrdiff_t>(WORDS); from += WORDS, to += WORDS)
        std::memcpy(to, from, WORDS);
    std::memcpy(end - WORDS, fromEnd - WORDS, WORDS);
    return end;
}

std::size_t total(std::initializer_list<std::size_t> sizes)
{
    std::size_t sum = 0;
    for (const std::size_t size : sizes)
        sum = addSizes(sum, size);
    return sum;
}

}  // namespace

std::size_t historyReportSize(const HistoryView& view)
{
    if (view.count == 0)
        return length(BANNER) + length(EMPTY_REPORT);
    // Each "|" in a line grows into its escape.
    const std::size_t growth = ESCAPED_TERMINATOR_SIZE - 1;
    if (view.terminators > REPORT_TOO_LONG / growth)
        return REPORT_TOO_LONG;
    CountDigits digits;
    // Each stored line adds its line feed; the reply ends with its "|".
    return total({length(BANNER), length(HEADER_START), writeCount(view.count, digits),
                  length(HEADER_END), view.textBytes, view.count, view.terminators * growth,
                  1});
}

std::size_t writeHistoryReport(const HistoryView& view, char* out, std::size_t room)
{
    const std::size_t size = historyReportSize(view);
    if (size == REPORT_TOO_LONG || size > room)
        return size;

    char* at = copyBytes(out, BANNER, length(BANNER));
    if (view.count == 0) {
        copyBytes(at, EMPTY_REPORT, length(EMPTY_REPORT));
        return size;
    }
    CountDigits digits;
    at = copyBytes(at, HEADER_START, length(HEADER_START));
    at = copyBytes(at, digits, writeCount(view.count, digits));
    at = copyBytes(at, HEADER_END, length(HEADER_END));
    // A line without a "|" is copied whole, without looking into it.
    forEachRecord(view, [&at](const HistoryRecord& record) {
        *at++ = '\n';
        at = record.terminators == 0 ? copyText(at, record.text, record.size)
                                     : putEscaped(at, record.text, record.text + record.size);
    });
    *at = TERMINATOR;
    return size;
}
