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

namespace {

ReplyBlock* takeFrom(std::atomic<ReplyBlock*>& slot)
{
#if defined(HISTORY_CHECK_SHARE_KEPT_REPLY)
    // The planted fault the race harness's check build must be caught by:
    // the block stays kept while a reply writes it.
    return slot.load(std::memory_order_acquire);
#else
    return slot.exchange(nullptr, std::memory_order_acquire);
#endif
}

// Into an empty place, or freed when there is none.
void putBack(KeptReply& kept, ReplyBlock* block)
{
    if (block == nullptr)
        return;
    for (std::atomic<ReplyBlock*>& slot : kept.blocks) {
        ReplyBlock* empty = nullptr;
        if (slot.compare_exchange_strong(empty, block, std::memory_order_acq_rel))
            return;
    }
    releaseReplyBlock(block);
}

// What a reply may keep while none runs: one block, of at most
// KEPT_REPLY_BYTES.
void keepWhatIdleKeeps(KeptReply& kept)
{
    bool oneKept = false;
    for (std::atomic<ReplyBlock*>& slot : kept.blocks) {
        ReplyBlock* const block = takeFrom(slot);
        if (block == nullptr)
            continue;
        if (!oneKept && block->room <= KEPT_REPLY_BYTES) {
            oneKept = true;
            putBack(kept, block);
        } else {
            releaseReplyBlock(block);
        }
    }
}

}  // namespace

ReplyBlock* beginReply(KeptReply& kept, std::size_t size)
{
    kept.running.fetch_add(1, std::memory_order_acq_rel);
    return takeKeptReply(kept, nullptr, size);
}

ReplyBlock* takeKeptReply(KeptReply& kept, ReplyBlock* had, std::size_t size)
{
    for (std::atomic<ReplyBlock*>& slot : kept.blocks) {
        ReplyBlock* const block = takeFrom(slot);
        if (block != nullptr && (size == SIZE_MAX || size < block->room)) {
            putBack(kept, had);
            return block;
        }
        putBack(kept, block);
    }
    putBack(kept, had);
    return nullptr;
}

void keepReply(KeptReply& kept, ReplyBlock* block)
{
    putBack(kept, block);
    if (kept.running.fetch_sub(1, std::memory_order_acq_rel) == 1)
        keepWhatIdleKeeps(kept);
}

void releaseKeptReply(KeptReply& kept)
{
    for (std::atomic<ReplyBlock*>& slot : kept.blocks)
        releaseReplyBlock(takeFrom(slot));
}
