#pragma once

#include "HistoryChunk.h"

#include <cstdint>

// A chunk's life off the chain: in stock before it joins it, retired when
// its last record is evicted, held back while an open view may still read
// it, then stocked again or released. Every step but allocating and freeing
// runs under the caller's lock, in constant time; what is released waits
// here until the lock's holder takes it (takeReleased) and frees it once it
// has let the lock go.

// The most ordinary chunks kept in stock for the lines to come: one for the
// next chunk chat fills, one more for a chunk that a reply holds meanwhile.
constexpr std::uint32_t STOCKED_CHUNKS = 2;

// Chunks that have left the chain, linked through nextFreed.
struct ChunkList {
    HistoryChunk* first = nullptr;
    HistoryChunk* last = nullptr;
};

void pushChunk(ChunkList& list, HistoryChunk* chunk);

// The first chunk of the list, taken off it; null when it is empty.
HistoryChunk* popChunk(ChunkList& list);

// Moves every chunk of `from` to the end of `to`, in constant time.
void appendChunks(ChunkList& to, ChunkList& from);

// Frees every chunk of the list and empties it. No lock needed.
void releaseChunks(ChunkList& list);

// What one open view holds back: the chunks retired since it opened that no
// older view holds. Holds are chained newest first.
struct ChunkHold {
    ChunkHold* older = nullptr;
    ChunkHold* newer = nullptr;
    ChunkList held;
};

struct ChunkPool {
    // Ordinary chunks for the next lines, at most STOCKED_CHUNKS.
    ChunkList stock;
    std::uint32_t stocked = 0;
    // The newest open view's hold; null when no view is open.
    ChunkHold* newestHold = nullptr;
    // Chunks no view needs and the stock has no room for.
    ChunkList released;
};

// An ordinary chunk for the stock, allocated with no lock held; null when
// none can be had.
HistoryChunk* newStockChunk();

// Puts an ordinary chunk in the stock, or, when that is full, among the
// released.
void stockChunk(ChunkPool& pool, HistoryChunk* chunk);

// A chunk from the stock, for the next lines; null when the stock is empty.
inline HistoryChunk* takeStockedChunk(ChunkPool& pool)
{
    HistoryChunk* const chunk = popChunk(pool.stock);
    if (chunk != nullptr)
        --pool.stocked;
    return chunk;
}

// A chunk that has left the chain: held by the newest open view, or, with
// none open, stocked or released at once.
void retireChunk(ChunkPool& pool, HistoryChunk* chunk);

// From now on, what retires is held by `hold` until endHold.
void beginHold(ChunkPool& pool, ChunkHold& hold);

// What the hold kept goes to the next older hold, which may still read it,
// or, when it was the oldest, is stocked or released.
void endHold(ChunkPool& pool, ChunkHold& hold);

// The chunks that may be freed now; the caller frees them (releaseChunks)
// once it has let its lock go.
inline ChunkList takeReleased(ChunkPool& pool)
{
    const ChunkList released = pool.released;
    pool.released = {};
    return released;
}

// Frees the stock and the released. No hold may be open.
void releasePool(ChunkPool& pool);
