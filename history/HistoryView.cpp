#include "HistoryView.h"

void lookAt(LockedBuffer locked, HistoryView& view)
{
    const HistoryBuffer& buffer = locked.buffer();
    view.first = buffer.head;
    view.firstRecord = buffer.headRecord;
    view.last = buffer.tail;
    view.lastRecords = buffer.tail == nullptr ? 0 : buffer.tail->records;
    view.lastTerminators = buffer.tail == nullptr ? 0 : buffer.tail->terminators;
    view.count = buffer.count;
    view.textBytes = buffer.textBytes;
    view.terminators = buffer.terminators;
    view.hold = {};
}
