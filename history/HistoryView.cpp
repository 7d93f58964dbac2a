#include "HistoryView.h"

void openView(HistoryBuffer& buffer, HistoryView& view)
{
    view.first = buffer.head;
    view.firstRecord = buffer.headRecord;
    view.last = buffer.tail;
    view.lastRecords = buffer.tail == nullptr ? 0 : buffer.tail->records;
    view.count = buffer.count;
    view.textBytes = buffer.textBytes;
    view.terminators = buffer.terminators;

    view.older = buffer.newestView;
    view.newer = nullptr;
    view.held = {};
    if (buffer.newestView == nullptr)
        buffer.oldestView = &view;
    else
        buffer.newestView->newer = &view;
    buffer.newestView = &view;
}

// What the view held, an older view may still read: only the oldest view's
// chunks are needed by no one.
void closeView(HistoryBuffer& buffer, HistoryView& view)
{
    if (view.older == nullptr)
        buffer.oldestView = view.newer;
    else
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
