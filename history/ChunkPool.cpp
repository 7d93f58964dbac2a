#include "ChunkPool.h"

#include "Allocation.h"

namespace {

// The planted faults that the race harness's check builds must be caught
// by (tests/race/CMakeLists.txt): a chunk freed, or put back in stock, as it
// leaves the chain, whatever view may still read it.
#if defined(HISTORY_CHECK_FREE_AT_ONCE)
constexpr bool FREE_AT_ONCE = true;
#else
constexpr bool FREE_AT_ONCE = false;
#endif
#if defined(HISTORY_CHECK_STOCK_AT_ONCE)
constexpr bool STOCK_AT_ONCE = true;
#else
constexpr bool STOCK_AT_ONCE = false;
#endif

// A chunk that no view needs: the stock is for ordinary lines, and a long
// line's own chunk, as large as the line, is released rather than kept.
void recycleChunk(ChunkPool& pool, HistoryChunk* chunk)
{
    if (isOwnChunk(chunk))
        pushChunk(pool.released, chunk);
    else
        stockChunk(pool, chunk);
}

// Looks at no more chunks than the stock takes, so that it is constant time
// however many a view held.
void recycleChunks(ChunkPool& pool, ChunkList& chunks)
{
    for (std::uint32_t looked = 0;
         looked < STOCKED_CHUNKS && pool.stocked < STOCKED_CHUNKS && chunks.first != nullptr;
         ++looked)
        recycleChunk(pool, popChunk(chunks));
    appendChunks(pool.released, chunks);
}

}  // namespace

void pushChunk(ChunkList& list, HistoryChunk* chunk)
{
    chunk->nextFreed = nullptr;
    if (list.first == nullptr)
        list.first = chunk;
    else
        list.last->nextFreed = chunk;
    list.last = chunk;
}

HistoryChunk* popChunk(ChunkList& list)
{
    HistoryChunk* const chunk = list.first;
    if (chunk != nullptr) {
        list.first = chunk->nextFreed;
        if (list.first == nullptr)
            list.last = nullptr;
    }
    return chunk;
}

void appendChunks(ChunkList& to, ChunkList& from)
{
    if (from.first == nullptr)
        return;
    if (to.first == nullptr)
        to.first = from.first;
    else
        to.last->nextFreed = from.first;
    to.last = from.last;
    from = {};
}

void releaseChunks(ChunkList& list)
{
    for (HistoryChunk* chunk = list.first; chunk != nullptr;) {
        HistoryChunk* const next = chunk->nextFreed;
        releaseBytes(chunk);
        chunk = next;
    }
    list = {};
}

HistoryChunk* newStockChunk()
{
    return static_cast<HistoryChunk*>(allocateBytes(CHUNK_BYTES));
}

void stockChunk(ChunkPool& pool, HistoryChunk* chunk)
{
    if (pool.stocked < STOCKED_CHUNKS) {
        pushChunk(pool.stock, chunk);
        ++pool.stocked;
    } else {
        pushChunk(pool.released, chunk);
    }
}

void retireChunk(ChunkPool& pool, HistoryChunk* chunk)
{
    if (FREE_AT_ONCE)
        releaseBytes(chunk);
    else if (pool.newestHold != nullptr && !STOCK_AT_ONCE)
        pushChunk(pool.newestHold->held, chunk);
    else
        recycleChunk(pool, chunk);
}

void beginHold(ChunkPool& pool, ChunkHold& hold)
{
    hold.older = pool.newestHold;
    hold.newer = nullptr;
    hold.held = {};
    if (pool.newestHold != nullptr)
        pool.newestHold->newer = &hold;
    pool.newestHold = &hold;
}

// What the hold kept, an older view may still read: only the oldest hold's
// chunks are needed by no one.
void endHold(ChunkPool& pool, ChunkHold& hold)
{
    if (hold.older != nullptr)
        hold.older->newer = hold.newer;
    if (hold.newer == nullptr)
        pool.newestHold = hold.older;
    else
        hold.newer->older = hold.older;

    if (hold.older != nullptr)
        appendChunks(hold.older->held, hold.held);
    else
        recycleChunks(pool, hold.held);
}

void releasePool(ChunkPool& pool)
{
    releaseChunks(pool.stock);
    releaseChunks(pool.released);
    pool = ChunkPool{};
}
