#pragma once

#include <cstddef>
#include <cstdint>

// Stored lines are packed as records into chunks chained oldest first. A
// record's bytes are those the reply sends for it: a line feed, the stamp and
// the chat line; a chunk's records lie one after another from its start, so
// that a run of lines without "|" is copied whole. Where each record ends,
// and how many "|" the chunk holds up to it, is kept in an index growing down
// from the chunk's end, a mark a record. A line too long for an ordinary
// chunk has a chunk of its own, with no index: its mark is in the header.
// Records are only ever added after the last one and never change, so a
// reply may read them with no lock held.
struct HistoryChunk {
    HistoryChunk* next;  // the next newer chunk of the chain
    // Links a chunk that has left the chain into the list of chunks waiting
    // to be freed; apart from `next`, which a reply may still follow.
    HistoryChunk* nextFreed;
    std::size_t size;   // bytes of the chunk, this header included
    std::size_t begin;  // offset of the first record
    std::uint32_t records;  // final once `next` is set
    std::size_t ownTerminators;  // the "|" of a chunk's own line
};

// What ordinary lines share. Two pages: the bytes left unused at a chunk's
// end by the record that does not fit, and the header, are spread over some
// seventy chat lines, and a heap rounds the block up little.
constexpr std::size_t CHUNK_BYTES = 8192;

// Where a record ends, as an offset in its chunk, and the "|" of its chunk up
// to its end.
struct RecordMark {
    std::size_t end;
    std::size_t terminators;
};

// A mark as an ordinary chunk's index holds it; an ordinary chunk's offsets
// and counts all fit.
struct IndexMark {
    std::uint16_t end;
    std::uint16_t terminators;
};

static_assert(CHUNK_BYTES <= UINT16_MAX, "an index mark holds any offset in an ordinary chunk");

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

// The mark of the chunk's record `record`, which must have been written.
inline RecordMark recordEnd(const HistoryChunk* chunk, std::uint32_t record)
{
    if (isOwnChunk(chunk))
        return {chunk->size, chunk->ownTerminators};
    const IndexMark mark = chunkIndex(chunk)[-1 - static_cast<std::ptrdiff_t>(record)];
    return {mark.end, mark.terminators};
}

// Where the record starts: where the one before it ends.
inline RecordMark recordStart(const HistoryChunk* chunk, std::uint32_t record)
{
    return record == 0 ? RecordMark{chunk->begin, 0} : recordEnd(chunk, record - 1);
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
