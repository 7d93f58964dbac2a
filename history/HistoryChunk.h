#pragma once

#include <cstddef>
#include <cstdint>

// Stored lines are packed as records into chunks chained oldest first. A
// record's bytes are those the reply sends for it: a line feed, the stamp and
// the chat line. An ordinary chunk of CHUNK_BYTES:
//
//   +--------+----------+----------+-----+----------+ - - - +-----+-----+-----+
//   | header | record 0 | record 1 | ... | record n | free  | n   | ... | 0   |
//   +--------+----------+----------+-----+----------+ - - - +-----+-----+-----+
//   ^        ^ begin                                        ^ index: marks
//   0          records grow up  --->           <---  marks grow down    size ^
//
// Record r's mark, 2 bytes, is the offset where it ends; it starts where the
// one before it ends (record 0 at `begin`). So a run of records is one run
// of bytes, copied whole. The chunk counts the "|" in all its records, so
// that a chunk without one is never looked into. A line too long for an
// ordinary chunk has a chunk of its own, larger, holding that one record,
// which ends the chunk, and no index. Records are only ever added after the
// last one and never change, so a reply may read them with no lock held.
struct HistoryChunk {
    HistoryChunk* next;  // the next newer chunk of the chain
    // Links a chunk that has left the chain into a list of ChunkPool.h,
    // apart from `next`, which a reply may still follow.
    HistoryChunk* nextFreed;
    std::size_t size;  // bytes of the chunk, this header included
    std::size_t begin;  // offset of the first record
    std::uint32_t records;  // final once `next` is set
    std::size_t terminators;  // the "|" of its records, added up
};

// The size of an ordinary chunk, which ordinary lines share: four pages.
// A chunk this large holds some 150 chat lines of 80 bytes, so that its
// header, the heap's header and the bytes a line that does not fit leaves
// unused at its end cost each line little, and a heap adds little to a
// block of whole pages. A 2-byte mark holds any offset in it.
constexpr std::size_t CHUNK_BYTES = 16384;

using IndexMark = std::uint16_t;

static_assert(CHUNK_BYTES - 1 <= UINT16_MAX, "an index mark holds any offset in an ordinary chunk");

inline char* chunkBytes(HistoryChunk* chunk)
{
    return reinterpret_cast<char*>(chunk);
}

inline const char* chunkBytes(const HistoryChunk* chunk)
{
    return reinterpret_cast<const char*>(chunk);
}

// A chunk made for one line too long to share one.
inline bool isOwnChunk(const HistoryChunk* chunk)
{
    return chunk->size > CHUNK_BYTES;
}

// An ordinary chunk's marks, the first record's last in memory.
inline IndexMark* chunkIndex(HistoryChunk* chunk)
{
    return reinterpret_cast<IndexMark*>(chunkBytes(chunk) + chunk->size);
}

inline const IndexMark* chunkIndex(const HistoryChunk* chunk)
{
    return reinterpret_cast<const IndexMark*>(chunkBytes(chunk) + chunk->size);
}

// The offset where the chunk's record `record`, which must have been
// written, ends.
inline std::size_t recordEnd(const HistoryChunk* chunk, std::uint32_t record)
{
    if (isOwnChunk(chunk))
        return chunk->size;
    return chunkIndex(chunk)[-1 - static_cast<std::ptrdiff_t>(record)];
}

// Where the record starts: where the one before it ends.
inline std::size_t recordStart(const HistoryChunk* chunk, std::uint32_t record)
{
    return record == 0 ? chunk->begin : recordEnd(chunk, record - 1);
}
