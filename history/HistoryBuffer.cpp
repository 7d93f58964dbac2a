#include "HistoryBuffer.h"

#include "Allocation.h"
#include "ByteRoutines.h"
#include "LineStamp.h"
#include "LocalClock.h"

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

// Writes the stamp in front of the line, which waits after room for the
// usual stamp: only a year of other than four digits moves it.
bool writeStamp(HistoryEntry* entry)
{
    char stamp[LONGEST_STAMP];
    const std::size_t stampSize = makeLineStamp(readLocalTime(), stamp);
    if (stampSize > LONGEST_CLOCK_STAMP)
        return false;
    char* const text = textOf(entry);
    if (stampSize != USUAL_STAMP)
        std::memmove(text + stampSize, text + USUAL_STAMP, entry->size);
    std::memcpy(text, stamp, stampSize);
    entry->size += stampSize;
    return true;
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

// Until the entry is stamped, its size counts the line alone.
HistoryEntry* newHistoryEntry(const char* line, std::size_t length)
{
    const std::size_t header = sizeof(HistoryEntry) + LONGEST_CLOCK_STAMP;
    if (length > SIZE_MAX - header)
        return nullptr;
    void* const block = allocateBytes(header + length);
    if (block == nullptr)
        return nullptr;
    // The stamp has no "|" of its own.
    auto* entry = new (block) HistoryEntry{nullptr, length, countTerminators(line, line + length)};
    std::memcpy(textOf(entry) + USUAL_STAMP, line, length);
    return entry;
}

bool appendEntry(HistoryBuffer& buffer, HistoryEntry* entry)
{
    if (!writeStamp(entry)) {
        releaseBytes(entry);
        return false;
    }
    link(buffer, entry);
    return true;
}

bool appendLine(HistoryBuffer& buffer, const char* line)
{
    HistoryEntry* const entry = newHistoryEntry(line, std::strlen(line));
    return entry != nullptr && appendEntry(buffer, entry);
}
