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

void dropOldest(HistoryBuffer& buffer)
{
    HistoryEntry* oldest = buffer.head;
    buffer.head = oldest->next;
    buffer.textBytes -= oldest->size;
    buffer.terminators -= oldest->terminators;
    releaseBytes(oldest);
}

void link(HistoryBuffer& buffer, HistoryEntry* entry)
{
    buffer.textBytes += entry->size;
    buffer.terminators += entry->terminators;
    if (buffer.head == nullptr) {
        buffer.head = entry;
        buffer.count = 1;
    } else {
        buffer.tail->next = entry;
        if (buffer.count == buffer.capacity)
            dropOldest(buffer);
        else
            ++buffer.count;
    }
    buffer.tail = entry;
}

}  // namespace

void clearHistory(HistoryBuffer& buffer)
{
    for (; buffer.count > 0; --buffer.count)
        dropOldest(buffer);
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

// The entry is allocated here, under historyLock with the rest, so that
// entries are allocated in the order of the chain: a heap then tends to lay
// them out in that order, and a reply's walk of the chain reads memory in
// sequence rather than missing the caches at every line.
bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length)
{
    char stamp[LONGEST_STAMP];
    const std::size_t stampSize = makeLineStamp(readLocalTime(), stamp);
    const std::size_t header = sizeof(HistoryEntry) + stampSize;
    if (length > SIZE_MAX - header)
        return false;
    void* const block = allocateBytes(header + length);
    if (block == nullptr)
        return false;
    // The stamp has no "|" of its own.
    auto* entry = new (block)
        HistoryEntry{nullptr, stampSize + length, countTerminators(line, line + length)};
    std::memcpy(textOf(entry), stamp, stampSize);
    std::memcpy(textOf(entry) + stampSize, line, length);
    link(buffer, entry);
    return true;
}
