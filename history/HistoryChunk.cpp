/*
 * Keeps first-in, first-out lists threaded through the chunks themselves, so moving chunks between
 * lists allocates nothing. An empty list has both ends null.
 */
#include "HistoryChunk.h"

#include "Allocation.h"

void pushChunk(ChunkList& list, HistoryChunk* chunk)
{
    // popChunk leaves a chunk's old link set, and a newly allocated block's is uninitialised.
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
    // Otherwise both lists would own the same chunks and free them twice.
    from = {};
}

void releaseChunks(ChunkList& list)
{
    for (HistoryChunk* chunk = list.first; chunk != nullptr;) {
        // Read first, since the link goes with the chunk.
        HistoryChunk* const next = chunk->nextFreed;
        releaseBytes(chunk);
        chunk = next;
    }
    list = {};
}
