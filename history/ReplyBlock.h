#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The block a reply is written into, kept for the next reply once the host
// has it: a large block comes fresh from the system on every allocation and
// is faulted in page by page, which costs a reply more than its copy.
struct ReplyBlock {
    std::size_t room;  // bytes the block holds after this header, a NUL too

    char* bytes() { return reinterpret_cast<char*>(this + 1); }

    bool fits(std::size_t size) const { return size < room; }
};

// The most a block kept while no reply runs may hold: 2 MiB, the room of a
// full reply of some 19,000 80-byte lines. A longer reply's block is freed
// once no other reply runs, so that what a stored line costs stays what its
// chunk costs, and the address space a long reply needs is free for the
// next.
constexpr std::size_t KEPT_REPLY_BYTES = 2 * 1024 * 1024;

// A block with room for `size` bytes and a NUL, and, within KEPT_REPLY_BYTES,
// for an eighth more, so that the next reply of a growing history fits it
// too; null when none can be had.
ReplyBlock* newReplyBlock(std::size_t size);

void releaseReplyBlock(ReplyBlock* block);

// The one block kept between replies, however many run at once: of those
// that ended, the largest, and of equals the newest, so that a history
// growing from empty keeps fitting it. While other replies run it may be of
// any size, since the next reply is as long as they are, and mapping a fresh
// block and unmapping it again holds up every thread that needs memory
// meanwhile, chat included; once none runs, it holds KEPT_REPLY_BYTES at
// most. Replies running at once hold their own blocks and this one at most.
// Taking and keeping are a few atomic operations, with no lock and no loop,
// so that neither holds chat up.
struct KeptReply {
    std::atomic<ReplyBlock*> block{nullptr};
    std::atomic<std::uint32_t> running{0};
};

// A reply begins: it takes the kept block, whatever its size; null when
// none is kept. Every reply that begins ends (keepReply).
ReplyBlock* beginReply(KeptReply& kept);

// The block for a reply of `size` bytes and a NUL: `had`, the block the
// reply took, or when it took none one kept since, if it fits; otherwise
// that block is freed first and a new one had, so that replies running at
// once never hold a block that fits none of them. Null when none can be had.
ReplyBlock* blockFitting(KeptReply& kept, ReplyBlock* had, std::size_t size);

// The reply has ended, and no one reads its block, which may be null: the
// block is kept, or freed if a larger one is kept, or if it is too large to
// be kept once no reply runs.
void keepReply(KeptReply& kept, ReplyBlock* block);

// Frees the kept block: the history has shrunk, or the module is leaving.
// A reply running meanwhile may still keep its block when it ends.
void releaseKeptReply(KeptReply& kept);
