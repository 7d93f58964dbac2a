#pragma once

#include <atomic>
#include <cstddef>

// The block a reply is written into, kept for the next reply once the host
// has it: a large block comes fresh from the system on every allocation and
// is faulted in page by page, which costs a reply more than its copy.
struct ReplyBlock {
    std::size_t room;  // bytes the block holds after this header, a NUL too

    char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

// The most a kept block holds: a full reply of some 19,000 80-byte lines.
// The block of a longer reply is freed once sent, so that what a stored line
// costs stays what its chunk costs.
constexpr std::size_t KEPT_REPLY_BYTES = 2 * 1024 * 1024;

// A block with room for `size` bytes and a NUL, and for some growth of the
// history, so that the next reply fits it too; null when none can be had.
ReplyBlock* newReplyBlock(std::size_t size);

void releaseReplyBlock(ReplyBlock* block);

// The one block kept between replies, at most. Taking and keeping need no
// lock, so that neither holds chat up.
struct KeptReply {
    std::atomic<ReplyBlock*> block{nullptr};
};

// The kept block, taken from others; null when there is none.
ReplyBlock* takeKeptReply(KeptReply& kept);

// Keeps the block, which no one reads any more, for the next reply; frees it
// instead when it is larger than KEPT_REPLY_BYTES, and frees what another
// reply kept meanwhile.
void keepReply(KeptReply& kept, ReplyBlock* block);

// Frees the kept block: the history has shrunk, or the module is leaving.
void releaseKeptReply(KeptReply& kept);
