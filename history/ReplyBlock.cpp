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

namespace {

ReplyBlock* takeKept(KeptReply& kept)
{
#if defined(HISTORY_CHECK_SHARE_KEPT_REPLY)
    // The planted fault the race harness's check build must be caught by:
    // the block stays kept while a reply writes it.
    return kept.block.load();
#else
    return kept.block.exchange(nullptr);
#endif
}

// Keeps the block, which may be null, unless it holds more than `most` or a
// larger one within `most` is kept. A block that another reply takes
// meanwhile leaves the place: then the one that came out of it stays nowhere
// but here, and is freed. Once in the place, the block is no longer this
// call's to read: another reply may take it, or free it, at once.
void keepLargest(KeptReply& kept, ReplyBlock* block, std::size_t most)
{
    if (block == nullptr)
        return;
    const std::size_t room = block->room;
    if (room > most) {
        releaseReplyBlock(block);
        return;
    }
    ReplyBlock* const before = kept.block.exchange(block);
    if (before == nullptr)
        return;
#if defined(HISTORY_CHECK_KEEP_STALE_REPLY)
    // The planted fault the race harness's check build must be caught by:
    // the block kept first stays, whatever the newer one's room.
    const bool keepBefore = true;
#else
    const bool keepBefore = before->room > room && before->room <= most;
#endif
    ReplyBlock* expected = block;
    if (keepBefore && kept.block.compare_exchange_strong(expected, before))
        releaseReplyBlock(block);
    else
        releaseReplyBlock(before);
}

}  // namespace

ReplyBlock* beginReply(KeptReply& kept)
{
    ++kept.running;
    return takeKept(kept);
}

ReplyBlock* blockFitting(KeptReply& kept, ReplyBlock* had, std::size_t size)
{
    if (had == nullptr)
        had = takeKept(kept);
    if (had != nullptr && had->fits(size))
        return had;
#if defined(HISTORY_CHECK_KEEP_UNFITTING_REPLY)
    // The planted fault the race harness's check build must be caught by: a
    // kept block that does not fit stays kept while a new one is had.
    keepLargest(kept, had, SIZE_MAX);
#else
    releaseReplyBlock(had);
#endif
    return newReplyBlock(size);
}

// The last reply to end leaves a block within KEPT_REPLY_BYTES at most. One
// that ends while others run may keep a larger block just as the last of
// them ends: whichever of the two looks last sees no reply running, and
// leaves that.
void keepReply(KeptReply& kept, ReplyBlock* block)
{
    const bool othersRun = kept.running.fetch_sub(1) > 1;
    keepLargest(kept, block, othersRun ? SIZE_MAX : KEPT_REPLY_BYTES);
    if (kept.running == 0)
        keepLargest(kept, takeKept(kept), KEPT_REPLY_BYTES);
}

void releaseKeptReply(KeptReply& kept)
{
    releaseReplyBlock(kept.block.exchange(nullptr));
}
