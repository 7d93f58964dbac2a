#include "ReplyText.h"

#include "Decimal.h"
#include "StoredText.h"

#include "ProductTexts.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// The banner and the header's start, written as one.
const char HEADER_START[] = HISTORY_BANNER "Here are the last ";
const char HEADER_END[] = " lines of mainchat.";
const char EMPTY_REPLY[] =
    HISTORY_BANNER "There are currently no recorded chatter in the history list.|";

// The length of a literal, without its NUL.
template <std::size_t size>
constexpr std::size_t length(const char (&)[size])
{
    return size - 1;
}

// a + b, or REPLY_TOO_LONG for a sum too large for memory, rather than one
// wrapped round to a small size that a caller would allocate and overrun.
constexpr std::size_t addSizes(std::size_t a, std::size_t b)
{
    return b >= REPLY_TOO_LONG - a ? REPLY_TOO_LONG : a + b;
}

std::size_t total(std::initializer_list<std::size_t> sizes)
{
    std::size_t sum = 0;
    for (const std::size_t size : sizes)
        sum = addSizes(sum, size);
    return sum;
}

// Room for the digits of any count.
using CountDigits = char[MOST_DECIMAL_DIGITS];

std::size_t writeCount(std::uint32_t count, CountDigits& digits)
{
    return static_cast<std::size_t>(writeDecimal(digits, count) - digits);
}

char* copyBytes(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, size);
    return to + size;
}

// The records [from, to) of the chunk, one run of bytes, copied whole unless
// the chunk holds a "|" to escape.
char* copyRecords(char* at, const HistoryChunk* chunk, std::uint32_t from, std::uint32_t to,
                  std::size_t terminators)
{
    const char* const begin = chunkBytes(chunk) + recordStart(chunk, from);
    const char* const end = chunkBytes(chunk) + recordEnd(chunk, to - 1);
    if (terminators == 0)
        return copyBytes(at, begin, static_cast<std::size_t>(end - begin));
    return putEscaped(at, begin, end);
}

}  // namespace

std::size_t replySize(const HistoryView& view)
{
    if (view.count == 0)
        return length(EMPTY_REPLY);
    // Each "|" in a line grows into its escape.
    const std::size_t growth = ESCAPED_TERMINATOR_SIZE - 1;
    if (view.terminators > REPLY_TOO_LONG / growth)
        return REPLY_TOO_LONG;
    CountDigits digits;
    // The line feed before each line is stored with it; the reply ends with
    // its "|".
    return total({length(HEADER_START), writeCount(view.count, digits), length(HEADER_END),
                  view.textBytes, view.terminators * growth, 1});
}

void writeWholeReply(const HistoryView& view, char* out)
{
    if (view.count == 0) {
        copyBytes(out, EMPTY_REPLY, length(EMPTY_REPLY));
        return;
    }
    CountDigits digits;
    char* at = copyBytes(out, HEADER_START, length(HEADER_START));
    at = copyBytes(at, digits, writeCount(view.count, digits));
    at = copyBytes(at, HEADER_END, length(HEADER_END));
    forEachChunk(view, [&at](const HistoryChunk* chunk, std::uint32_t from, std::uint32_t to,
                             std::size_t terminators) {
        at = copyRecords(at, chunk, from, to, terminators);
    });
    *at = TERMINATOR;
}

std::size_t writeReply(const HistoryView& view, char* out, std::size_t room)
{
    const std::size_t size = replySize(view);
    if (size != REPLY_TOO_LONG && size <= room)
        writeWholeReply(view, out);
    return size;
}
