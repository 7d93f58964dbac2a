#include "HistoryBuffer.h"

#include "ByteRoutines.h"
#include "LineStamp.h"
#include "LocalClock.h"

#include <cstring>
#include <utility>

namespace {

void dropOldest(HistoryBuffer& buffer)
{
    HistoryEntry* oldest = buffer.head;
    buffer.head = oldest->next;
    buffer.textBytes -= oldest->text.size();
    buffer.terminators -= oldest->terminators;
    delete oldest;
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

void appendLine(HistoryBuffer& buffer, const char* line)
{
    const std::size_t length = std::strlen(line);
    const std::size_t terminators = countTerminators(line, line + length);  // the stamp has none
    std::string text = makeLineStamp(readLocalTime(), length);
    text.append(line, length);
    auto* entry = new HistoryEntry{std::move(text), nullptr, terminators};
    buffer.textBytes += entry->text.size();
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
