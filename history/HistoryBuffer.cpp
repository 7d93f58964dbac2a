#include "HistoryBuffer.h"

#include "Allocation.h"
#include "LineStamp.h"
#include "LocalClock.h"
#include "routines/ByteRoutines.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

char* textOf(HistoryEntry* entry)
{
    return reinterpret_cast<char*>(entry + 1);
}

HistoryEntry* unlinkOldest(HistoryBuffer& buffer)
{
    HistoryEntry* oldest = buffer.head;
    buffer.head = oldest->next;
    buffer.textBytes -= oldest->size;
    buffer.terminators -= oldest->terminators;
    return oldest;
}

void dropOldest(HistoryBuffer& buffer)
{
    releaseBytes(unlinkOldest(buffer));
}

// Answers the oldest entry, unlinked, when the buffer was full; else null.
HistoryEntry* link(HistoryBuffer& buffer, HistoryEntry* entry)
{
    buffer.textBytes += entry->size;
    buffer.terminators += entry->terminators;
    HistoryEntry* dropped = nullptr;
    if (buffer.head == nullptr) {
        buffer.head = entry;
        buffer.count = 1;
    } else {
        buffer.tail->next = entry;
        if (buffer.count == buffer.capacity)
            dropped = unlinkOldest(buffer);
        else
            ++buffer.count;
    }
    buffer.tail = entry;
    return dropped;
}

// An ordinary line's entry, with its stamp; null when it cannot be allocated.
HistoryEntry* newEntry(const PendingLine& pending, const char* stamp, std::size_t stampSize)
{
    const std::size_t header = sizeof(HistoryEntry) + stampSize;
    if (pending.length > SIZE_MAX - header)
        return nullptr;
    void* const block = allocateBytes(header + pending.length);
    if (block == nullptr)
        return nullptr;
    auto* entry =
        new (block) HistoryEntry{nullptr, stampSize + pending.length, pending.terminators};
    std::memcpy(textOf(entry), stamp, stampSize);
    std::memcpy(textOf(entry) + stampSize, pending.line, pending.length);
    return entry;
}

// A long line's entry from prepareLine, with its stamp put in front of the
// line. Only a stamp of another length than a four-digit year's moves it.
HistoryEntry* stampedEntry(PendingLine& pending, const char* stamp, std::size_t stampSize)
{
    HistoryEntry* const entry = pending.entry.release();
    char* const text = textOf(entry);
    if (stampSize != FOUR_DIGIT_YEAR_STAMP)
        std::memmove(text + stampSize, text + FOUR_DIGIT_YEAR_STAMP, pending.length);
    std::memcpy(text, stamp, stampSize);
    entry->size = stampSize + pending.length;
    return entry;
}

}  // namespace

HistoryBuffer::~HistoryBuffer()
{
    while (head != nullptr)
        dropOldest(*this);
}

std::uint32_t getCapacity(const HistoryBuffer& buffer)
{
    return buffer.capacity;
}

void setCapacity(HistoryBuffer& buffer, std::uint32_t capacity)
{
    buffer.capacity = capacity;
    for (; buffer.count > capacity; --buffer.count)
        dropOldest(buffer);
}

// A long line's block has room for the longest stamp, and its line waits
// after room for a four-digit year's.
bool prepareLine(PendingLine& pending, const char* line, std::size_t length)
{
    pending.line = line;
    pending.length = length;
    // The stamp has no "|" of its own.
    pending.terminators = countTerminators(line, line + length);
    if (length < LONG_LINE_BYTES)
        return true;
    const std::size_t header = sizeof(HistoryEntry) + LONGEST_STAMP;
    if (length > SIZE_MAX - header)
        return false;
    void* const block = allocateBytes(header + length);
    if (block == nullptr)
        return false;
    pending.entry.reset(new (block) HistoryEntry{nullptr, 0, pending.terminators});
    std::memcpy(textOf(pending.entry.get()) + FOUR_DIGIT_YEAR_STAMP, line, length);
    return true;
}

// An ordinary line's entry is allocated here, under historyLock with the
// rest, so that entries are allocated in the order of the chain: a heap then
// tends to lay them out in that order, and a reply's walk of the chain reads
// memory in sequence rather than missing the caches at every line. The clock
// is read here too, so that stamps follow the chain's order.
bool storeLine(HistoryBuffer& buffer, PendingLine& pending, EntryBlock& dropped)
{
    char stamp[LONGEST_STAMP];
    const std::size_t stampSize = makeLineStamp(readLocalTime(), stamp);
    HistoryEntry* const entry = pending.entry != nullptr
                                    ? stampedEntry(pending, stamp, stampSize)
                                    : newEntry(pending, stamp, stampSize);
    if (entry == nullptr)
        return false;
    HistoryEntry* const oldest = link(buffer, entry);
    // An ordinary block freed here is the one the heap gives the next line,
    // which keeps the chain in allocation order when threads take turns.
    if (oldest != nullptr && oldest->size >= LONG_LINE_BYTES)
        dropped.reset(oldest);
    else
        releaseBytes(oldest);
    return true;
}
