#pragma once

#include "ChunkPool.h"
#include "HistoryBuffer.h"
#include "HistoryChunk.h"

#include <cstddef>
#include <cstdint>

// The history as one moment saw it, to be read with no lock held: the ends
// of its records, their count and the totals the reply is sized from. While
// the view is open, no chunk it may read is freed or reused: a chunk that
// leaves the chain meanwhile is held by the newest open view, handed to the
// next older one when that view closes, and recycled when the oldest closes.
// So what is held back is what chat retires while the oldest view is open.
struct HistoryView {
    const HistoryChunk* first;  // null when count is 0
    std::uint32_t firstRecord;
    const HistoryChunk* last;
    std::uint32_t lastRecords;  // the records of `last` that the view holds
    // The "|" of those records: `last` may take more lines, and count theirs,
    // while the view is read.
    std::size_t lastTerminators;
    std::uint32_t count;
    std::size_t textBytes;
    std::size_t terminators;

    // What chat retires while the view is open (ChunkPool.h).
    ChunkHold hold;
};

// The view of the buffer as it is now, holding nothing: for a reader that is
// done with it before it lets the caller's lock go. In constant time.
void lookAt(LockedBuffer locked, HistoryView& view);

// The view of the buffer as it is now, holding what retires until
// closeView, which needs the caller's lock again. In constant time.
inline void openView(LockedBuffer locked, HistoryView& view)
{
    lookAt(locked, view);
    beginHold(locked.buffer().pool, view.hold);
}

// In constant time.
inline void closeView(LockedBuffer locked, HistoryView& view)
{
    endHold(locked.buffer().pool, view.hold);
}

// Calls visit(chunk, from, to, terminators) with the records [from, to) of
// each chunk of the view, oldest first, and the "|" the chunk held when the
// view saw it. Of the newest chunk only what the view holds is read: a chunk
// before it is complete.
template <typename Visit>
void forEachChunk(const HistoryView& view, Visit visit)
{
    if (view.count == 0)
        return;
    for (const HistoryChunk* chunk = view.first;; chunk = chunk->next) {
        const std::uint32_t from = chunk == view.first ? view.firstRecord : 0;
        if (chunk == view.last) {
            visit(chunk, from, view.lastRecords, view.lastTerminators);
            return;
        }
        visit(chunk, from, chunk->records, chunk->terminators);
    }
}

// One record as read back: its text, the stamp and the line, without the
// line feed before it.
struct HistoryRecord {
    const char* text;
    std::size_t size;
};

// Calls visit with each record of the view, oldest first.
template <typename Visit>
void forEachRecord(const HistoryView& view, Visit visit)
{
    forEachChunk(view, [&visit](const HistoryChunk* chunk, std::uint32_t from, std::uint32_t to,
                                std::size_t) {
        for (std::uint32_t record = from; record != to; ++record) {
            const std::size_t start = recordStart(chunk, record);
            visit(
                HistoryRecord{chunkBytes(chunk) + start + 1, recordEnd(chunk, record) - start - 1});
        }
    });
}
