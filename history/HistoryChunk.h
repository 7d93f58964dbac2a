#pragma once

#include <cstddef>
#include <cstdint>

// Stored lines are packed as records into chunks chained oldest first. A
// record is its text's size and its "|" count, each as a varint (seven bits a
// byte, low bits first, the high bit set on every byte but the last), then
// its text: the stamp and the chat line. Records are only ever added after
// the last one and never change, so a reply may read them with no lock held.
struct HistoryChunk {
    HistoryChunk* next;  // the next newer chunk of the chain
    // Links a chunk that has left the chain into the list of chunks waiting
    // to be freed; apart from `next`, which a reply may still follow.
    HistoryChunk* nextFreed;
    std::size_t size;   // bytes of the chunk, this header included
    std::size_t begin;  // offset of the first record
    std::size_t end;    // offset past the last record; final once `next` is set
};

// What ordinary lines share. A page: few bytes of it are left unused by the
// records that do not fit at its end, and a heap rounds it up little.
constexpr std::size_t CHUNK_BYTES = 4096;

// The most bytes a varint of a size takes.
constexpr std::size_t LONGEST_VARINT = (sizeof(std::size_t) * 8 + 6) / 7;

// One record as read back.
struct HistoryRecord {
    const char* text;
    std::size_t size;
    std::size_t terminators;
};

inline char* chunkBytes(HistoryChunk* chunk)
{
    return reinterpret_cast<char*>(chunk);
}

inline const char* chunkBytes(const HistoryChunk* chunk)
{
    return reinterpret_cast<const char*>(chunk);
}

constexpr std::size_t varintSize(std::size_t value)
{
    std::size_t bytes = 1;
    for (; value >= 0x80; value >>= 7)
        ++bytes;
    return bytes;
}

inline char* putVarint(char* at, std::size_t value)
{
    for (; value >= 0x80; value >>= 7)
        *at++ = static_cast<char>(value | 0x80);
    *at++ = static_cast<char>(value);
    return at;
}

inline const char* getVarint(const char* at, std::size_t& value)
{
    value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return at;
    }
}

// The bytes before a record's text.
constexpr std::size_t recordHeaderSize(std::size_t size, std::size_t terminators)
{
    return varintSize(size) + varintSize(terminators);
}

// Reads the record at `at`; answers the position after it.
inline const char* readRecord(const char* at, HistoryRecord& record)
{
    at = getVarint(at, record.size);
    at = getVarint(at, record.terminators);
    record.text = at;
    return at + record.size;
}

// Chunks that have left the chain, linked through nextFreed.
struct ChunkList {
    HistoryChunk* first = nullptr;
    HistoryChunk* last = nullptr;
};

void pushChunk(ChunkList& list, HistoryChunk* chunk);

// Moves every chunk of `from` to the end of `to`, in constant time.
void appendChunks(ChunkList& to, ChunkList& from);

// Frees every chunk of the list and empties it.
void releaseChunks(ChunkList& list);
