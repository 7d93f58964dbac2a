#include "HistoryView.h"

#include "Allocation.h"

void lookAt(const HistoryBuffer& buffer, HistoryView& view)
{
    view.first = buffer.head;
    view.firstRecord = buffer.headRecord;
    view.last = buffer.tail;
    view.lastRecords = buffer.tail == nullptr ? 0 : buffer.tail->records;
    view.lastTerminators = buffer.tail == nullptr ? 0 : buffer.tail->terminators;
    view.count = buffer.count;
    view.textBytes = buffer.textBytes;
    view.terminators = buffer.terminators;
    view.older = nullptr;
    view.newer = nullptr;
    view.held = {};
}

void openView(HistoryBuffer& buffer, HistoryView& view)
{
    lookAt(buffer, view);
    view.older = buffer.newestView;
    if (buffer.newestView != nullptr)
        buffer.newestView->newer = &view;
    buffer.newestView = &view;
}

// What the view held, an older view may still read: only the oldest view's
// chunks are needed by no one.
void closeView(HistoryBuffer& buffer, HistoryView& view)
{
    if (view.older != nullptr)
        view.older->newer = view.newer;
    if (view.newer == nullptr)
        buffer.newestView = view.older;
    else
        view.newer->older = view.older;

    if (view.older != nullptr) {
        appendChunks(view.older->held, view.held);
        return;
    }
    recycleChunks(buffer, view.held);
}

void retireChunk(HistoryBuffer& buffer, HistoryChunk* chunk)
{
#if defined(HISTORY_CHECK_FREE_AT_ONCE)
    // Planted faults that the race harness's check builds must be caught by:
    // a chunk freed, or reused for new lines, while a view may read it.
    static_cast<void>(buffer);
    releaseBytes(chunk);
#else
#if defined(HISTORY_CHECK_STOCK_AT_ONCE)
    const bool viewsOpen = false;
#else
    const bool viewsOpen = buffer.newestView != nullptr;
#endif
    if (viewsOpen)
        pushChunk(buffer.newestView->held, chunk);
    else if (isOwnChunk(chunk))
        pushChunk(buffer.released, chunk);
    else
        stockChunk(buffer, chunk);
#endif
}

// Looks at no more chunks than the stock takes, so that it is constant time
// however many a view held.
void recycleChunks(HistoryBuffer& buffer, ChunkList& chunks)
{
    for (std::uint32_t looked = 0;
         looked < STOCKED_CHUNKS && buffer.stocked < STOCKED_CHUNKS && chunks.first != nullptr;
         ++looked) {
        HistoryChunk* const chunk = popChunk(chunks);
        if (isOwnChunk(chunk))
            pushChunk(buffer.released, chunk);
        else
            stockChunk(buffer, chunk);
    }
    appendChunks(buffer.released, chunks);
}
