#include "HistoryBuffer.h"

#include "Allocation.h"
#include "LineStamp.h"
#include "StoredText.h"

#include <cstdint>
#include <cstring>

namespace {

// Room for what a record of any line adds to it in an ordinary chunk: its
// line feed, its longest stamp and its mark. A line longer than an ordinary
// chunk holds with these gets a chunk of its own, and that is larger.
constexpr std::size_t LONGEST_RECORD_START = 1 + LONGEST_STAMP + sizeof(IndexMark);

// The longest line that always fits in an ordinary chunk, whatever its stamp.
constexpr std::size_t LONGEST_SHARED_LINE =
    CHUNK_BYTES - sizeof(HistoryChunk) - LONGEST_RECORD_START;

HistoryChunk* newChunk(void* block, std::size_t size, std::size_t begin)
{
    auto* const chunk = static_cast<HistoryChunk*>(block);
    *chunk = {nullptr, nullptr, size, begin, 0, 0};
    return chunk;
}

// Only a chunk that holds a "|" is looked into for the oldest record's.
void dropOldest(HistoryBuffer& buffer)
{
    const HistoryChunk* const head = buffer.head;
    const std::size_t start = recordStart(head, buffer.headRecord);
    const std::size_t end = recordEnd(head, buffer.headRecord);
    buffer.textBytes -= end - start;
    if (head->terminators != 0)
        buffer.terminators -= countTerminators(chunkBytes(head) + start, chunkBytes(head) + end);
    ++buffer.headRecord;
    if (buffer.headRecord == head->records && head != buffer.tail) {
        HistoryChunk* const emptied = buffer.head;
        buffer.head = emptied->next;
        buffer.headRecord = 0;
        retireChunk(buffer.pool, emptied);
    }
}

void linkChunk(HistoryBuffer& buffer, HistoryChunk* chunk)
{
    if (buffer.tail == nullptr) {
        buffer.head = chunk;
        buffer.headRecord = 0;
    } else {
        buffer.tail->next = chunk;
    }
    buffer.tail = chunk;
}

// The free bytes between an ordinary chunk's last record and its index; a
// chunk of one's own line has none.
std::size_t roomIn(const HistoryChunk* chunk)
{
    if (isOwnChunk(chunk))
        return 0;
    const std::size_t indexBytes = chunk->records * sizeof(IndexMark);
    return chunk->size - indexBytes - recordStart(chunk, chunk->records);
}

// The chunk with room for `bytes` more record bytes and their mark: the
// newest, or one from the stock linked after it. Null when the stock is
// empty.
HistoryChunk* chunkWithRoom(HistoryBuffer& buffer, std::size_t bytes)
{
    HistoryChunk* const tail = buffer.tail;
    if (tail != nullptr && roomIn(tail) >= bytes + sizeof(IndexMark))
        return tail;
    HistoryChunk* const block = takeStockedChunk(buffer.pool);
    if (block == nullptr)
        return nullptr;
    HistoryChunk* const chunk = newChunk(block, CHUNK_BYTES, sizeof(HistoryChunk));
    linkChunk(buffer, chunk);
    return chunk;
}

// The line as the buffer keeps it (StoredText.h).
char* putLine(char* at, const PreparedLine& prepared)
{
    if (prepared.mended)
        return putStoredText(at, prepared.line, prepared.line + prepared.length);
    std::memcpy(at, prepared.line, prepared.length);
    return at + prepared.length;
}

char* putRecordStart(char* at, const char* stamp, std::size_t stampSize)
{
    *at++ = '\n';
    std::memcpy(at, stamp, stampSize);
    return at + stampSize;
}

// The record of a line that has a chunk of its own ends the chunk: its start
// goes just before the line, where the chunk left room for it.
void placeInOwnChunk(HistoryBuffer& buffer, const PreparedLine& prepared, const char* stamp,
                     std::size_t stampSize)
{
    HistoryChunk* const chunk = prepared.chunk;
    chunk->begin = chunk->size - prepared.storedLength - 1 - stampSize;
    chunk->records = 1;
    chunk->terminators = prepared.terminators;
    putRecordStart(chunkBytes(chunk) + chunk->begin, stamp, stampSize);
    linkChunk(buffer, chunk);
}

bool placeInSharedChunk(HistoryBuffer& buffer, const PreparedLine& prepared, const char* stamp,
                        std::size_t stampSize)
{
    const std::size_t bytes = 1 + stampSize + prepared.storedLength;
    HistoryChunk* const chunk = chunkWithRoom(buffer, bytes);
    if (chunk == nullptr)
        return false;
    const std::size_t start = recordStart(chunk, chunk->records);
    putLine(putRecordStart(chunkBytes(chunk) + start, stamp, stampSize), prepared);
    chunkIndex(chunk)[-1 - static_cast<std::ptrdiff_t>(chunk->records)] =
        static_cast<IndexMark>(start + bytes);
    ++chunk->records;
    chunk->terminators += prepared.terminators;
    return true;
}

}  // namespace

void setCapacity(LockedBuffer locked, std::uint32_t capacity)
{
    HistoryBuffer& buffer = locked.buffer();
    buffer.capacity = capacity;
    for (; buffer.count > capacity; --buffer.count)
        dropOldest(buffer);
}

bool prepareLine(PreparedLine& prepared, const char* line, std::size_t length)
{
    // Neither the stamp nor a mended byte's form has a "|" of its own.
    const StoredTextScan scan = scanStoredText(line, line + length);
    prepared = {line, length, scan.size, scan.terminators, scan.mended, nullptr};
    const std::size_t stored = prepared.storedLength;
    if (stored <= LONGEST_SHARED_LINE)
        return true;
    const std::size_t start = sizeof(HistoryChunk) + LONGEST_RECORD_START;
    if (stored > SIZE_MAX - start)
        return false;
    void* const block = allocateBytes(start + stored);
    if (block == nullptr)
        return false;
    prepared.chunk = newChunk(block, start + stored, start);
    putLine(chunkBytes(prepared.chunk) + start, prepared);
    return true;
}

bool storeLine(LockedBuffer locked, const PreparedLine& prepared, const LocalTime& time)
{
    HistoryBuffer& buffer = locked.buffer();
    char stamp[LONGEST_STAMP];
    const std::size_t stampSize = makeLineStamp(time, stamp);
    if (prepared.chunk != nullptr)
        placeInOwnChunk(buffer, prepared, stamp, stampSize);
    else if (!placeInSharedChunk(buffer, prepared, stamp, stampSize))
        return false;
    buffer.textBytes += 1 + stampSize + prepared.storedLength;
    buffer.terminators += prepared.terminators;
    if (buffer.count == buffer.capacity)
        dropOldest(buffer);
    else
        ++buffer.count;
    return true;
}

void clearHistory(LockedBuffer locked)
{
    HistoryBuffer& buffer = locked.buffer();
    for (HistoryChunk* chunk = buffer.head; chunk != nullptr; chunk = chunk->next)
        pushChunk(buffer.pool.released, chunk);
    releasePool(buffer.pool);
    const std::uint32_t capacity = buffer.capacity;
    buffer = HistoryBuffer{};
    buffer.capacity = capacity;
}
