#include "HistoryReply.h"

#include "module/ProcessState.h"

#include "history/Allocation.h"
#include "history/ReplyText.h"
#include "history/HistoryView.h"

#include <cstddef>
#include <cstdint>

namespace {

// SendTo takes a signed 32-bit length.
const std::size_t LONGEST_SENT_REPLY = INT32_MAX;

// The reply in one block of exactly its size and a NUL, as the history stood
// when the view was opened; its size in `size`. Null when that block cannot
// be had, or the reply is too long for SendTo's length.
ByteBlock copiedReply(const HistoryView& view, std::size_t& size)
{
    size = replySize(view);
    if (size > LONGEST_SENT_REPLY)
        return nullptr;
    ByteBlock reply(static_cast<char*>(allocateBytes(size + 1)));
    if (reply == nullptr)
        return nullptr;
    writeReply(view, reply.get(), size);
    reply.get()[size] = '\0';
    return reply;
}

}  // namespace

// The lock is held twice, each time for a constant time: to open a view of
// the history and to close it. The block is allocated and the lines copied
// between, while chat goes on; the view keeps what it reads from being freed.
void sendHistory(void* user)
{
    if (processState.hostBindings.sendTo == nullptr)
        return;
    HistoryView view;
    {
        HistoryLockGuard lock;
        openView(processState.historyBuffer, view);
    }
    std::size_t size = 0;
    const ByteBlock reply = copiedReply(view, size);
    {
        HistoryLockGuard lock;
        closeView(processState.historyBuffer, view);
    }
    // A reply that cannot be built is not sent; the hub goes on.
    if (reply != nullptr)
        processState.hostBindings.sendTo(user, reply.get(), static_cast<std::int32_t>(size));
}
