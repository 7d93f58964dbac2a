#pragma once

#include "HistoryView.h"
#include "ReplyBlock.h"
#include "ReplyText.h"

#include <cstddef>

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
// time, into the kept block when it fits, else a new one. The caller keeps
// the block (keepReply), which ends the reply, once no one reads it; a null
// answer has ended it.
template <typename UnderLock>
ReplyBlock* buildReply(KeptReply& kept, UnderLock underLock, std::size_t longest, std::size_t& size)
{
    ReplyBlock* block = beginReply(kept);
    HistoryView view;
    bool written = false;
    underLock([&](LockedBuffer locked) {
        lookAt(locked, view);
        size = replySize(view);
        written =
            size <= longest && size <= SHORT_REPLY_BYTES && block != nullptr && block->fits(size);
        if (written)
            writeWholeReply(view, block->bytes());
        else if (size <= longest)
            openView(locked, view);
    });
    if (size > longest) {
        keepReply(kept, block);
        return nullptr;
    }
    if (!written) {
        block = blockFitting(kept, block, size);
        if (block != nullptr)
            writeWholeReply(view, block->bytes());
        underLock([&](LockedBuffer locked) { closeView(locked, view); });
        if (block == nullptr) {
            keepReply(kept, nullptr);
            return nullptr;
        }
    }
    block->bytes()[size] = '\0';
    return block;
}
