// The blocks replies are written into, in the pattern a hub has: a history
// growing from empty, replies of different sizes, replies that overlap. A
// kept block serves as long as the next reply fits it; replies running at
// once hold their own blocks and nothing more; and whatever way a reply
// ends, no block outlives what is kept.

#include "FailingAllocator.h"

#include "history/ReplyBuilder.h"
#include "testkit/AppendLine.h"
#include "testkit/FixedTime.h"
#include "testkit/ScopedBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char LINE[] =
    "<alice> did anyone catch the notes for the new build? they're up on the wiki now";
// The lines of a reply of some 5,000 bytes, and of some 1 MB.
const int SMALL_LINES = 50;
const int LARGE_LINES = 9500;

class ReplyBlockMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { setCapacity(buffer, 1000000); }
    void TearDown() override
    {
        stopFailingAllocations();
        releaseKeptReply(kept);
    }

    void say(int lines)
    {
        for (int i = 0; i < lines; ++i)
            appendLine(buffer, LINE, FIXED_TIME);
    }

    ReplyBlock* build()
    {
        std::size_t size = 0;
        return buildReply(
            kept, [this](auto operation) { operation(buffer); }, SIZE_MAX, size);
    }

    // Blocks had fresh for `replies` replies in a row, a line added before
    // each.
    unsigned long freshBlocksFor(int replies)
    {
        unsigned long fresh = 0;
        for (int r = 0; r < replies; ++r) {
            say(1);
            const unsigned long before = allocationsMade();
            ReplyBlock* const block = build();
            fresh += allocationsMade() - before;
            EXPECT_NE(block, nullptr);
            keepReply(kept, block);
        }
        return fresh;
    }

    ScopedBuffer buffer;
    KeptReply kept;
};

std::size_t heldBy(const std::vector<ReplyBlock*>& blocks)
{
    std::size_t bytes = 0;
    for (const ReplyBlock* block : blocks)
        bytes += sizeof(ReplyBlock) + block->room;
    return bytes;
}

TEST_F(ReplyBlockMemoryTest, ASmallReplyBeforeLargerOnesLeavesOneFreshBlock)
{
    say(SMALL_LINES);
    keepReply(kept, build());
    say(LARGE_LINES);
    EXPECT_EQ(freshBlocksFor(10), 1u);
}

// The small reply ends last, and its block is not the one kept.
TEST_F(ReplyBlockMemoryTest, OverlappingRepliesLeaveTheLargerBlock)
{
    say(SMALL_LINES);
    ReplyBlock* const small = build();
    say(LARGE_LINES);
    ReplyBlock* const large = build();
    keepReply(kept, large);
    keepReply(kept, small);
    EXPECT_EQ(freshBlocksFor(10), 0u);
}

// Four replies in flight while lines are added, wave after wave of a history
// that outgrows the block kept from the wave before: a block that fits none
// of them is given back before a new one is had, so that no moment holds
// more than the blocks of the replies in flight.
TEST_F(ReplyBlockMemoryTest, RepliesInFlightHoldOnlyTheirOwnBlocks)
{
    say(SMALL_LINES);
    for (int wave = 0; wave < 4; ++wave) {
        say(LARGE_LINES / 4);
        std::vector<ReplyBlock*> inFlight;
        for (int r = 0; r < 4; ++r) {
            say(10);
            resetMostBytesHeld();
            inFlight.push_back(build());
            ASSERT_NE(inFlight.back(), nullptr);
            EXPECT_EQ(mostBytesHeld(), bytesHeld()) << "wave " << wave << ", reply " << r;
        }
        EXPECT_EQ(kept.block.load(), nullptr) << "wave " << wave;
        const std::size_t newest = inFlight.back()->room;
        for (ReplyBlock* block : inFlight)
            keepReply(kept, block);
        ASSERT_NE(kept.block.load(), nullptr);
        EXPECT_EQ(kept.block.load()->room, newest);
    }
}

// However many replies end at once, one block stays, and it goes with the
// kept one.
TEST_F(ReplyBlockMemoryTest, MoreRepliesAtOnceThanKeptBlocksLeaveOne)
{
    say(LARGE_LINES / 10);
    const std::size_t before = bytesHeld();
    std::vector<ReplyBlock*> inFlight;
    for (int r = 0; r < 5; ++r)
        inFlight.push_back(build());
    for (ReplyBlock* block : inFlight)
        keepReply(kept, block);
    EXPECT_EQ(bytesHeld(), before + heldBy({kept.block.load()}));
    releaseKeptReply(kept);
    EXPECT_EQ(bytesHeld(), before);
}

// A reply that gets no block leaves nothing kept: the block it took did not
// fit, and went before the new one was asked for. It has ended, too: a
// reply too long to keep its block, alone after it, leaves none kept.
TEST_F(ReplyBlockMemoryTest, AReplyThatGetsNoBlockLeavesNoneKept)
{
    say(SMALL_LINES);
    keepReply(kept, build());
    say(LARGE_LINES);
    const std::size_t before = bytesHeld() - heldBy({kept.block.load()});
    failNthAllocation(1);
    EXPECT_EQ(build(), nullptr);
    EXPECT_TRUE(stopFailingAllocations());
    EXPECT_EQ(kept.block.load(), nullptr);
    EXPECT_EQ(bytesHeld(), before);
    EXPECT_EQ(freshBlocksFor(2), 1u);
    say(2 * LARGE_LINES);
    keepReply(kept, build());
    EXPECT_EQ(kept.block.load(), nullptr);
}

}  // namespace
