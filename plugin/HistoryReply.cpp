#include "HistoryReply.h"

#include "module/ProcessState.h"

#include "history/ReplyBuilder.h"

#include <cstddef>
#include <cstdint>

namespace {

// SendTo takes a signed 32-bit length.
const std::size_t LONGEST_SENT_REPLY = INT32_MAX;

}  // namespace

// The lock is held once for a short reply and twice for a long one, each
// time for a constant time or a short copy (ReplyBuilder.h); chat goes on
// meanwhile. The block is kept for the next reply once the host has it.
void sendHistory(void* user)
{
    if (processState.hostBindings.sendTo == nullptr)
        return;
    std::size_t size = 0;
    ReplyBlock* const reply =
        buildReply(processState.keptReply, UnderHistoryLock{}, LONGEST_SENT_REPLY, size);
    // A reply that cannot be built is not sent; the hub goes on.
    if (reply == nullptr)
        return;
    processState.hostBindings.sendTo(user, reply->bytes(), static_cast<std::int32_t>(size));
    keepReply(processState.keptReply, reply);
}
