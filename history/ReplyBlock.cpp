#include "ReplyBlock.h"

#include "Allocation.h"

#include <cstdint>

ReplyBlock* newReplyBlock(std::size_t size)
{
    if (size >= SIZE_MAX - sizeof(ReplyBlock) - 1)
        return nullptr;
    // An eighth more, within what a kept block may hold, and never less than
    // the reply needs.
    std::size_t room = size + 1;
    if (room < KEPT_REPLY_BYTES)
        room = room + room / 8 < KEPT_REPLY_BYTES ? room + room / 8 : KEPT_REPLY_BYTES;
    auto* const block = static_cast<ReplyBlock*>(allocateBytes(sizeof(ReplyBlock) + room));
    if (block != nullptr)
        block->room = room;
    return block;
}

void releaseReplyBlock(ReplyBlock* block)
{
    releaseBytes(block);
}

ReplyBlock* takeKeptReply(KeptReply& kept)
{
#if defined(HISTORY_CHECK_SHARE_KEPT_REPLY)
    // The planted fault the race harness's check build must be caught by:
    // the block stays kept while a reply writes it.
    return kept.block.load(std::memory_order_acquire);
#else
    return kept.block.exchange(nullptr, std::memory_order_acquire);
#endif
}

void keepReply(KeptReply& kept, ReplyBlock* block)
{
    if (block != nullptr && block->room > KEPT_REPLY_BYTES) {
        releaseReplyBlock(block);
        return;
    }
    releaseReplyBlock(kept.block.exchange(block, std::memory_order_acq_rel));
}

void releaseKeptReply(KeptReply& kept)
{
    releaseReplyBlock(takeKeptReply(kept));
}
