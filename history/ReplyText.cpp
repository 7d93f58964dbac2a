#include "ReplyText.h"

#include "Decimal.h"
#include "Terminator.h"

#include "ProductTexts.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

const char BANNER[] = HISTORY_BANNER;
const char EMPTY_REPLY[] = "There are currently no recorded chatter in the history list.|";
const char HEADER_START[] = "Here are the last ";
const char HEADER_END[] = " lines of mainchat.";

// The length of a literal, without its NUL.
template <std::size_t size>
constexpr std::size_t length(const char (&)[size])
{
    return size - 1;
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

// The records [from, to) of the chunk, "|" escaped. A run of records without
// "|" is copied whole; only a chunk that has "|" is looked into, through its
// index, for the records that hold them.
char* copyRecords(char* at, const HistoryChunk* chunk, std::uint32_t from, std::uint32_t to)
{
    const char* const bytes = chunkBytes(chunk);
    RecordMark run = recordStart(chunk, from);
    const RecordMark end = recordEnd(chunk, to - 1);
    RecordMark start = run;
    for (std::uint32_t record = from; run.terminators != end.terminators; ++record) {
        const RecordMark next = recordEnd(chunk, record);
        if (next.terminators != start.terminators) {
            at = copyBytes(at, bytes + run.end, start.end - run.end);
            at = putEscaped(at, bytes + start.end, bytes + next.end);
            run = next;
        }
        start = next;
    }
    return copyBytes(at, bytes + run.end, end.end - run.end);
}

std::size_t total(std::initializer_list<std::size_t> sizes)
{
    std::size_t sum = 0;
    for (const std::size_t size : sizes)
        sum = addSizes(sum, size);
    return sum;
}

}  // namespace

std::size_t replySize(const HistoryView& view)
{
    if (view.count == 0)
        return length(BANNER) + length(EMPTY_REPLY);
    // Each "|" in a line grows into its escape.
    const std::size_t growth = ESCAPED_TERMINATOR_SIZE - 1;
    if (view.terminators > REPLY_TOO_LONG / growth)
        return REPLY_TOO_LONG;
    CountDigits digits;
    // The line feed before each line is stored with it; the reply ends with
    // its "|".
    return total({length(BANNER), length(HEADER_START), writeCount(view.count, digits),
                  length(HEADER_END), view.textBytes, view.terminators * growth, 1});
}

std::size_t writeReply(const HistoryView& view, char* out, std::size_t room)
{
    const std::size_t size = replySize(view);
    if (size == REPLY_TOO_LONG || size > room)
        return size;

    char* at = copyBytes(out, BANNER, length(BANNER));
    if (view.count == 0) {
        copyBytes(at, EMPTY_REPLY, length(EMPTY_REPLY));
        return size;
    }
    CountDigits digits;
    at = copyBytes(at, HEADER_START, length(HEADER_START));
    at = copyBytes(at, digits, writeCount(view.count, digits));
    at = copyBytes(at, HEADER_END, length(HEADER_END));
    forEachChunk(view, [&at](const HistoryChunk* chunk, std::uint32_t from, std::uint32_t to) {
        at = copyRecords(at, chunk, from, to);
    });
    *at = TERMINATOR;
    return size;
}
