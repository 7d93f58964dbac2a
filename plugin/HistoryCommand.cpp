#include "HistoryCommand.h"
#include "HostBindings.h"

#include "module/ProcessState.h"

#include "history/HistoryReport.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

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
std::unique_ptr<char[]> touchedBlock(std::size_t room, std::size_t touched)
{
    if (room == std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    std::unique_ptr<char[]> block(new char[room + 1]);
    volatile char* const bytes = block.get();
    for (std::size_t at = 0; at < touched; at += PAGE_BYTES)
        bytes[at] = 0;
    return block;
}

std::size_t plus(std::size_t a, std::size_t b)
{
    if (b > std::numeric_limits<std::size_t>::max() - a)
        throw std::bad_alloc();
    return a + b;
}

}  // namespace

// The reply's block is allocated and touched before the lock is taken, so the
// lock covers copying the buffer and nothing more: chat goes on meanwhile.
// Lines may arrive between sizing and copying; the block leaves headroom for
// them, and in the rare case that they outgrow it the copy is not made and a
// larger block is tried with the size that hold found.
void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t,
                                  std::uint32_t, std::uint32_t)
{
    try {
        if (commandId != hostBindings.historyCommandId || hostBindings.sendTo == nullptr)
            return;
        std::size_t size = historyReportSizeNow();
        std::unique_ptr<char[]> reply;
        for (std::size_t headroom = size / 8 + PAGE_BYTES;; headroom = plus(headroom, headroom)) {
            const std::size_t room = plus(size, headroom);
            reply.reset();
            reply = touchedBlock(room, size);
            {
                HistoryLockGuard lock;
                size = writeHistoryReport(historyBuffer, reply.get(), room);
            }
            if (size <= room)
                break;
        }
        reply[size] = '\0';
        hostBindings.sendTo(user, reply.get(), static_cast<std::int32_t>(size));
    } catch (...) {
        // A reply that cannot be built is not sent; the hub goes on.
    }
}
