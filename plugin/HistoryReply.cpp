#include "HistoryReply.h"
#include "HostBindings.h"

#include "module/ProcessState.h"

#include "history/Allocation.h"
#include "history/HistoryReport.h"

#include <cstddef>

namespace {

// Every page of a newly allocated block faults on its first write; for a long
// reply that costs more than copying it. The smallest page of any i686 system.
const std::size_t PAGE_BYTES = 4096;

std::size_t historyReportSizeNow()
{
    HistoryLockGuard lock;
    return historyReportSize(historyBuffer);
}

// A block of room bytes and a NUL, whose first `touched` bytes have had their
// pages faulted in, so that copying into them under the lock faults no more.
// Null when there is no such block.
ByteBlock touchedBlock(std::size_t room, std::size_t touched)
{
    if (room >= REPORT_TOO_LONG)
        return nullptr;
    ByteBlock block(static_cast<char*>(allocateBytes(room + 1)));
    volatile char* const bytes = block.get();
    if (bytes != nullptr) {
        for (std::size_t at = 0; at < touched; at += PAGE_BYTES)
            bytes[at] = 0;
    }
    return block;
}

// The reply in one block, as one hold of the lock saw the history; its size
// in `size`. Null when no block large enough can be had.
ByteBlock copiedReply(std::size_t& size)
{
    size = historyReportSizeNow();
    for (std::size_t headroom = size / 8 + PAGE_BYTES;; headroom = addSizes(headroom, headroom)) {
        const std::size_t room = addSizes(size, headroom);
        ByteBlock reply = touchedBlock(room, size);
        if (reply == nullptr)
            return nullptr;
        {
            HistoryLockGuard lock;
            size = writeHistoryReport(historyBuffer, reply.get(), room);
        }
        if (size <= room) {
            reply.get()[size] = '\0';
            return reply;
        }
    }
}

}  // namespace

// The reply's block is allocated and touched before the lock is taken, so the
// lock covers copying the buffer and nothing more: chat goes on meanwhile.
// Lines may arrive between sizing and copying; the block leaves headroom for
// them, and in the rare case that they outgrow it the copy is not made and a
// larger block is tried with the size that hold found.
void sendHistory(void* user)
{
    if (hostBindings.sendTo == nullptr)
        return;
    std::size_t size = 0;
    const ByteBlock reply = copiedReply(size);
    // A reply that cannot be built is not sent; the hub goes on.
    if (reply != nullptr)
        hostBindings.sendTo(user, reply.get(), static_cast<std::int32_t>(size));
}
