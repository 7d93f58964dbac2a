#include "HistoryBuffer.h"

#include "Allocation.h"
#include "HistoryView.h"
#include "LineStamp.h"
#include "LocalClock.h"
#include "Terminator.h"

#include <cstdint>
#include <cstring>

namespace {

// Room for the header of a record of any line a chunk is made for, and its
// longest stamp.
constexpr std::size_t LONGEST_RECORD_START = 2 * LONGEST_VARINT + LONGEST_STAMP;

// The longest line that always fits in an ordinary chunk, whatever its stamp.
constexpr std::size_t LONGEST_SHARED_LINE =
    CHUNK_BYTES - sizeof(HistoryChunk) - LONGEST_RECORD_START;

HistoryChunk* newChunk(void* block, std::size_t size, std::size_t begin)
{
    auto* const chunk = static_cast<HistoryChunk*>(block);
    *chunk = {nullptr, nullptr, size, begin, begin};
    return chunk;
}

// A chunk that left the chain is held while a view that may read it is open.
void retire(HistoryBuffer& buffer, HistoryChunk* chunk)
{
#if defined(HISTORY_CHECK_FREE_AT_ONCE)
    // The planted fault the race harness's check build must be caught by.
    static_cast<void>(buffer);
    releaseBytes(chunk);
#else
    ChunkList alone;
    pushChunk(alone, chunk);
    if (buffer.newestView != nullptr)
        appendChunks(buffer.newestView->held, alone);
    else
        recycleChunks(buffer, alone);
#endif
}

void dropOldest(HistoryBuffer& buffer)
{
    HistoryRecord oldest;
    const char* const after = readRecord(chunkBytes(buffer.head) + buffer.headAt, oldest);
    buffer.textBytes -= oldest.size;
    buffer.terminators -= oldest.terminators;
    buffer.headAt = static_cast<std::size_t>(after - chunkBytes(buffer.head));
    if (buffer.headAt == buffer.head->end && buffer.head != buffer.tail) {
        HistoryChunk* const emptied = buffer.head;
        buffer.head = emptied->next;
        buffer.headAt = buffer.head->begin;
        retire(buffer, emptied);
    }
}

void linkChunk(HistoryBuffer& buffer, HistoryChunk* chunk)
{
    if (buffer.tail == nullptr) {
        buffer.head = chunk;
        buffer.headAt = chunk->begin;
    } else {
        buffer.tail->next = chunk;
    }
    buffer.tail = chunk;
}

// The chunk with room for `bytes` more at its end: the newest, or one linked
// after it. Null when none can be had.
HistoryChunk* chunkWithRoom(HistoryBuffer& buffer, std::size_t bytes)
{
    HistoryChunk* const tail = buffer.tail;
    if (tail != nullptr && tail->size - tail->end >= bytes)
        return tail;
    void* block = buffer.spare;
    buffer.spare = nullptr;
    if (block == nullptr)
        block = allocateBytes(CHUNK_BYTES);
    if (block == nullptr)
        return nullptr;
    HistoryChunk* const chunk = newChunk(block, CHUNK_BYTES, sizeof(HistoryChunk));
    linkChunk(buffer, chunk);
    return chunk;
}

char* putRecordStart(char* at, std::size_t size, std::size_t terminators, const char* stamp,
                     std::size_t stampSize)
{
    at = putVarint(at, size);
    at = putVarint(at, terminators);
    std::memcpy(at, stamp, stampSize);
    return at + stampSize;
}

// The record of a line that has a chunk of its own ends the chunk: its start
// goes just before the line, where the chunk left room for it.
void placeInOwnChunk(HistoryBuffer& buffer, const PreparedLine& prepared, const char* stamp,
                     std::size_t stampSize)
{
    HistoryChunk* const chunk = prepared.chunk;
    const std::size_t size = stampSize + prepared.length;
    const std::size_t start = recordHeaderSize(size, prepared.terminators) + stampSize;
    chunk->begin = chunk->size - prepared.length - start;
    chunk->end = chunk->size;
    putRecordStart(chunkBytes(chunk) + chunk->begin, size, prepared.terminators, stamp,
                   stampSize);
    linkChunk(buffer, chunk);
}

bool placeInSharedChunk(HistoryBuffer& buffer, const PreparedLine& prepared, const char* stamp,
                        std::size_t stampSize)
{
    const std::size_t size = stampSize + prepared.length;
    const std::size_t bytes = recordHeaderSize(size, prepared.terminators) + size;
    HistoryChunk* const chunk = chunkWithRoom(buffer, bytes);
    if (chunk == nullptr)
        return false;
    char* const at = putRecordStart(chunkBytes(chunk) + chunk->end, size, prepared.terminators,
                                    stamp, stampSize);
    std::memcpy(at, prepared.line, prepared.length);
    chunk->end += bytes;
    return true;
}

}  // namespace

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

bool prepareLine(PreparedLine& prepared, const char* line, std::size_t length)
{
    // The stamp has no "|" of its own.
    prepared = {line, length, countTerminators(line, line + length), nullptr};
    if (length <= LONGEST_SHARED_LINE)
        return true;
    const std::size_t start = sizeof(HistoryChunk) + LONGEST_RECORD_START;
    if (length > SIZE_MAX - start)
        return false;
    void* const block = allocateBytes(start + length);
    if (block == nullptr)
        return false;
    prepared.chunk = newChunk(block, start + length, start);
    std::memcpy(chunkBytes(prepared.chunk) + start, line, length);
    return true;
}

bool storeLine(HistoryBuffer& buffer, const PreparedLine& prepared)
{
    char stamp[LONGEST_STAMP];
    const std::size_t stampSize = makeLineStamp(readLocalTime(), stamp);
    if (prepared.chunk != nullptr)
        placeInOwnChunk(buffer, prepared, stamp, stampSize);
    else if (!placeInSharedChunk(buffer, prepared, stamp, stampSize))
        return false;
    buffer.textBytes += stampSize + prepared.length;
    buffer.terminators += prepared.terminators;
    if (buffer.count == buffer.capacity)
        dropOldest(buffer);
    else
        ++buffer.count;
    return true;
}

bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length)
{
    PreparedLine prepared;
    return prepareLine(prepared, line, length) && storeLine(buffer, prepared);
}

ChunkList takeReleased(HistoryBuffer& buffer)
{
    const ChunkList released = buffer.released;
    buffer.released = {};
    return released;
}

void recycleChunks(HistoryBuffer& buffer, ChunkList& chunks)
{
    HistoryChunk* const first = chunks.first;
    if (buffer.spare == nullptr && first != nullptr && first->size == CHUNK_BYTES) {
        chunks.first = first->nextFreed;
        if (chunks.first == nullptr)
            chunks.last = nullptr;
        buffer.spare = first;
    }
    appendChunks(buffer.released, chunks);
}

void clearHistory(HistoryBuffer& buffer)
{
    ChunkList chain;
    for (HistoryChunk* chunk = buffer.head; chunk != nullptr; chunk = chunk->next)
        pushChunk(chain, chunk);
    if (buffer.spare != nullptr)
        pushChunk(chain, buffer.spare);
    appendChunks(chain, buffer.released);
    releaseChunks(chain);
    const std::uint32_t capacity = buffer.capacity;
    buffer = HistoryBuffer{};
    buffer.capacity = capacity;
}
