#pragma once

#include "HistoryBuffer.h"
#include "HistoryChunk.h"

#include <cstddef>
#include <cstdint>

// The history as one moment saw it, to be read with no lock held: the ends
// of its records, their count and the totals the reply is sized from. While
// the view is open, no chunk it may read is freed or reused: a chunk that
// leaves the chain meanwhile is held by the newest open view, handed to the
// next older one when that view closes, and released when the oldest closes.
// So what is held back is what chat retires while the oldest view is open.
struct HistoryView {
    const HistoryChunk* first;  // null when count is 0
    std::size_t firstAt;
    const HistoryChunk* last;
    std::size_t lastEnd;
    std::uint32_t count;
    std::size_t textBytes;
    std::size_t terminators;

    HistoryView* older;
    HistoryView* newer;
    ChunkList held;
};

// Under historyLock, in constant time: the view of the buffer as it is now,
// registered with it until closeView.
void openView(HistoryBuffer& buffer, HistoryView& view);

// Under historyLock, in constant time.
void closeView(HistoryBuffer& buffer, HistoryView& view);

// Calls visit with each record of the view, oldest first.
template <typename Visit>
void forEachRecord(const HistoryView& view, Visit visit)
{
    if (view.count == 0)
        return;
    for (const HistoryChunk* chunk = view.first;; chunk = chunk->next) {
        const char* at = chunkBytes(chunk) + (chunk == view.first ? view.firstAt : chunk->begin);
        const char* const end =
            chunkBytes(chunk) + (chunk == view.last ? view.lastEnd : chunk->end);
        while (at != end) {
            HistoryRecord record;
            at = readRecord(at, record);
            visit(record);
        }
        if (chunk == view.last)
            return;
    }
}
