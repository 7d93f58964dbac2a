#pragma once

#include "HistoryView.h"
#include "ReplyBlock.h"
#include "ReplyText.h"

#include <cstddef>
#include <cstdint>

// A reply this long or shorter is written with the lock held, into the
// block kept from an earlier reply: one hold of the lock, for the copy of a
// few pages.
constexpr std::size_t SHORT_REPLY_BYTES = 16 * 1024;

// The reply in a block, followed by a NUL, as the history stood at one
// moment, and its size in `size`; null when the reply is longer than
// `longest` or no block can be had. underLock(operation) takes the caller's
// lock, runs operation(locked) with its token, and frees what the buffer
// released once it has let it go. A short reply takes one hold of
// the lock; any other is copied from a view between two, each of constant
// time, into a kept block when one fits, else a new one. The reply has
// begun (ReplyBlock.h); a null answer has ended it, and the caller ends it
// otherwise (keepReply) once no one reads the block.
template <typename UnderLock>
ReplyBlock* buildReply(KeptReply& kept, UnderLock underLock, std::size_t longest, std::size_t& size)
{
    ReplyBlock* block = beginReply(kept, SIZE_MAX);
    HistoryView view;
    bool written = false;
    underLock([&](LockedBuffer locked) {
        lookAt(locked, view);
        size = replySize(view);
        written = size <= SHORT_REPLY_BYTES && block != nullptr && size < block->room;
        if (written)
            writeWholeReply(view, block->bytes());
        else if (size <= longest)
            openView(locked, view);
    });
    if (!written && size > longest) {
        keepReply(kept, block);
        return nullptr;
    }
    if (!written) {
        if (block == nullptr || size >= block->room) {
            block = takeKeptReply(kept, block, size);
            if (block == nullptr)
                block = newReplyBlock(size);
        }
        if (block != nullptr)
            writeWholeReply(view, block->bytes());
        underLock([&](LockedBuffer locked) { closeView(locked, view); });
    }
    if (block == nullptr) {
        keepReply(kept, nullptr);
        return nullptr;
    }
    block->bytes()[size] = '\0';
    return block;
}
