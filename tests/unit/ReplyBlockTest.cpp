#include "history/ReplyBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<ReplyBlock*> keptBlocks(const KeptReply& kept)
{
    std::vector<ReplyBlock*> blocks;
    for (const std::atomic<ReplyBlock*>& slot : kept.blocks)
        if (ReplyBlock* const block = slot.load())
            blocks.push_back(block);
    return blocks;
}

// A long reply's block is kept only while another reply runs, for the next
// long one; once none runs, one block of a short reply's size at most is.
TEST(ReplyBlockTest, KeepsLongRepliesBlocksOnlyWhileRepliesRun)
{
    KeptReply kept;
    ReplyBlock* const shortOnes = newReplyBlock(1000);
    ReplyBlock* const longOnes = newReplyBlock(3 * KEPT_REPLY_BYTES);
    ASSERT_TRUE(shortOnes != nullptr && longOnes != nullptr);

    EXPECT_EQ(beginReply(kept, SIZE_MAX), nullptr) << "a block kept before any reply";
    EXPECT_EQ(beginReply(kept, SIZE_MAX), nullptr);
    keepReply(kept, longOnes);
    EXPECT_EQ(keptBlocks(kept), std::vector<ReplyBlock*>{longOnes});

    ReplyBlock* const taken = beginReply(kept, 2 * KEPT_REPLY_BYTES);
    EXPECT_EQ(taken, longOnes);
    EXPECT_EQ(beginReply(kept, 2 * KEPT_REPLY_BYTES), nullptr) << "one block taken twice";
    keepReply(kept, nullptr);
    keepReply(kept, taken);
    keepReply(kept, shortOnes);
    EXPECT_EQ(keptBlocks(kept), std::vector<ReplyBlock*>{shortOnes});

    releaseKeptReply(kept);
    EXPECT_TRUE(keptBlocks(kept).empty());
}

// A kept block too small for the reply goes back, and a fitting one is had;
// once no reply runs, one block is kept.
TEST(ReplyBlockTest, ATooSmallBlockGoesBackForOneThatFits)
{
    KeptReply kept;
    ReplyBlock* const small = newReplyBlock(100);
    ReplyBlock* const large = newReplyBlock(100000);
    ASSERT_TRUE(small != nullptr && large != nullptr);
    for (int reply = 0; reply < 3; ++reply)
        EXPECT_EQ(beginReply(kept, SIZE_MAX), nullptr);
    keepReply(kept, small);
    keepReply(kept, large);

    ReplyBlock* const had = takeKeptReply(kept, nullptr, SIZE_MAX);
    ReplyBlock* const fits = takeKeptReply(kept, had, 50000);
    EXPECT_EQ(fits, large);
    EXPECT_EQ(keptBlocks(kept), std::vector<ReplyBlock*>{small});
    keepReply(kept, fits);
    EXPECT_EQ(keptBlocks(kept).size(), 1u);
    releaseKeptReply(kept);
}

}  // namespace
