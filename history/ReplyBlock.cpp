#include "ReplyBlock.h"

#include "Allocation.h"

#include <cstdint>

ReplyBlock* newReplyBlock(std::size_t size)
{
    if (size >= SIZE_MAX - sizeof(ReplyBlock) - 1)
        return nullptr;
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

ReplyBlock* blockFitting(KeptReply& kept, ReplyBlock* had, std::size_t size)
{
    if (had == nullptr)
        had = takeKeptReply(kept);
    if (had != nullptr && had->fits(size))
        return had;
#if defined(HISTORY_CHECK_KEEP_UNFITTING_REPLY)
    // The planted fault the race harness's check build must be caught by: a
    // kept block that does not fit stays kept while a new one is had.
    keepReply(kept, had);
#else
    releaseReplyBlock(had);
#endif
    return newReplyBlock(size);
}

// A block that another reply takes meanwhile leaves the place: then the one
// that came out of it stays nowhere but here, and is freed.
void keepReply(KeptReply& kept, ReplyBlock* block)
{
    if (block == nullptr)
        return;
    if (block->room > KEPT_REPLY_BYTES) {
        releaseReplyBlock(block);
        return;
    }
    ReplyBlock* const before = kept.block.exchange(block, std::memory_order_acq_rel);
    if (before == nullptr)
        return;
#if defined(HISTORY_CHECK_KEEP_STALE_REPLY)
    // The planted fault the race harness's check build must be caught by:
    // the block kept first stays, whatever the newer one's room.
    const bool keepBefore = true;
#else
    const bool keepBefore = before->room > block->room;
#endif
    ReplyBlock* expected = block;
    if (keepBefore &&
        kept.block.compare_exchange_strong(expected, before, std::memory_order_acq_rel))
        releaseReplyBlock(block);
    else
        releaseReplyBlock(before);
}

void releaseKeptReply(KeptReply& kept)
{
    releaseReplyBlock(kept.block.exchange(nullptr, std::memory_order_acquire));
}
