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
};

// The most a block kept while no reply runs holds: a full reply of some
// 19,000 80-byte lines. A longer reply's block is freed once no other reply
// runs, so that what a stored line costs stays what its chunk costs.
constexpr std::size_t KEPT_REPLY_BYTES = 2 * 1024 * 1024;

// How many blocks are kept while replies run at once, whatever their size:
// mapping a fresh block and unmapping it again holds up every thread that
// needs memory meanwhile, chat included.
constexpr std::size_t KEPT_REPLIES = 4;

// A block with room for `size` bytes and a NUL, and for some growth of the
// history, so that the next reply fits it too; null when none can be had.
ReplyBlock* newReplyBlock(std::size_t size);

void releaseReplyBlock(ReplyBlock* block);

// The blocks kept between replies, and how many replies run. While none
// runs, one block of at most KEPT_REPLY_BYTES is kept; while some do, the
// blocks of those that end, KEPT_REPLIES at most. Taking and keeping need no
// lock, so that neither holds chat up.
struct KeptReply {
    std::atomic<ReplyBlock*> blocks[KEPT_REPLIES] = {};
    std::atomic<std::uint32_t> running{0};
};

// A reply begins, and takes a kept block with room for `size` bytes and a
// NUL, or any kept block for SIZE_MAX; null when there is none.
ReplyBlock* beginReply(KeptReply& kept, std::size_t size);

// Another kept block with room for `size` bytes and a NUL, for a reply that
// has begun; the one it had goes back.
ReplyBlock* takeKeptReply(KeptReply& kept, ReplyBlock* had, std::size_t size);

// The reply has ended, and no one reads its block, which may be null: the
// block is kept for the next reply, or freed. The last reply to end leaves
// what a reply may keep while none runs.
void keepReply(KeptReply& kept, ReplyBlock* block);

// Frees every kept block: the history has shrunk, or the module is leaving.
void releaseKeptReply(KeptReply& kept);
