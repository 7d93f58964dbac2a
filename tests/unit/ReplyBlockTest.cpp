// Which block is kept between replies, and when a kept block is used: never
// without room for the reply's NUL, never for a reply longer than asked for.

#include "history/ReplyBuilder.h"

#include "history/Allocation.h"
#include "testkit/AppendLine.h"
#include "testkit/FixedTime.h"
#include "testkit/ScopedBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A block of exactly `room` bytes after its header, as no reply's growth
// would size one.
ReplyBlock* blockOfRoom(std::size_t room)
{
    auto* const block = static_cast<ReplyBlock*>(allocateBytes(sizeof(ReplyBlock) + room));
    if (block != nullptr)
        block->room = room;
    return block;
}

struct KeepCase {
    const char* name;
    std::vector<std::size_t> endingRooms;  // of the replies ending, in turn
    std::size_t keptRoom;  // 0: none kept
};

void PrintTo(const KeepCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeptBlockTest : public ::testing::TestWithParam<KeepCase> {};

// The replies begin together and end in turn.
TEST_P(KeptBlockTest, KeepsTheLargestWithinTheBoundOnceNoneRuns)
{
    KeptReply kept;
    for (std::size_t r = 0; r < GetParam().endingRooms.size(); ++r)
        EXPECT_EQ(beginReply(kept), nullptr);
    for (const std::size_t room : GetParam().endingRooms) {
        ReplyBlock* const block = blockOfRoom(room);
        ASSERT_NE(block, nullptr);
        keepReply(kept, block);
    }
    const ReplyBlock* const block = kept.block.load();
    EXPECT_EQ(block == nullptr ? 0 : block->room, GetParam().keptRoom);
    releaseKeptReply(kept);
    EXPECT_EQ(kept.block.load(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, KeptBlockTest,
    ::testing::Values(KeepCase{"None", {}, 0}, KeepCase{"SmallThenLarger", {5000, 900000}, 900000},
                      KeepCase{"LargerThenSmall", {900000, 5000}, 900000},
                      KeepCase{"AtTheBound", {5000, KEPT_REPLY_BYTES}, KEPT_REPLY_BYTES},
                      KeepCase{"OverTheBound", {5000, KEPT_REPLY_BYTES + 1}, 5000},
                      KeepCase{"OverTheBoundFirst", {KEPT_REPLY_BYTES + 1, 5000}, 5000},
                      KeepCase{"OnlyOverTheBound", {3 * KEPT_REPLY_BYTES}, 0},
                      KeepCase{"FiveAtOnce", {100, 300, 200, 500, 400}, 500}),
    [](const auto& info) { return std::string(info.param.name); });

// The next reply is as long as those still running: for it, a block of any
// size is kept until the last ends.
TEST(KeptBlockTest, KeepsABlockOfAnySizeWhileOtherRepliesRun)
{
    KeptReply kept;
    beginReply(kept);
    beginReply(kept);
    ReplyBlock* const large = blockOfRoom(3 * KEPT_REPLY_BYTES);
    ASSERT_NE(large, nullptr);
    keepReply(kept, large);
    EXPECT_EQ(kept.block.load(), large);
    EXPECT_EQ(beginReply(kept), large);
    keepReply(kept, large);
    keepReply(kept, nullptr);
    EXPECT_EQ(kept.block.load(), nullptr);
}

// Puts the block in the kept place, as a reply that ended would.
void offer(KeptReply& kept, ReplyBlock* block)
{
    releaseReplyBlock(beginReply(kept));
    keepReply(kept, block);
}

std::size_t replyBytes(LockedBuffer buffer)
{
    HistoryView view;
    lookAt(buffer, view);
    return replySize(view);
}

// A history whose reply is `size` bytes long, give or take a line.
void fillToReply(ScopedBuffer& buffer, std::size_t size)
{
    setCapacity(buffer, 1000000);
    const std::string line = "<n> a line of some forty bytes, give or take";
    while (replyBytes(buffer) < size)
        appendLine(buffer, line.c_str(), FIXED_TIME);
}

struct PathCase {
    const char* name;
    std::size_t size;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReplyPathTest : public ::testing::TestWithParam<PathCase> {
protected:
    ReplyBlock* build(std::size_t longest, std::size_t& size)
    {
        return buildReply(
            kept, [this](auto operation) { operation(buffer); }, longest, size);
    }

    ScopedBuffer buffer;
    KeptReply kept;
};

// A block of the reply's size has no room for its NUL: under the sanitizers
// the NUL written into it would be caught, and elsewhere the block it took.
TEST_P(ReplyPathTest, TakesTheKeptBlockOnlyWithRoomForTheNul)
{
    fillToReply(buffer, GetParam().size);
    const std::size_t size = replyBytes(buffer);
    for (const std::size_t extra : {0, 1}) {
        ReplyBlock* const offered = blockOfRoom(size + extra);
        ASSERT_NE(offered, nullptr);
        offer(kept, offered);
        std::size_t built = 0;
        ReplyBlock* const block = build(SIZE_MAX, built);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(built, size);
        // The block given back may come again from the allocator: its room
        // tells.
        EXPECT_GT(block->room, size) << "room for " << extra << " more";
        if (extra == 1)
            EXPECT_EQ(block, offered);
        EXPECT_EQ(block->bytes()[size], '\0');
        keepReply(kept, block);
        releaseKeptReply(kept);
    }
    releaseKeptReply(kept);
}

// With a block kept that fits, as without, a reply longer than `longest` is
// not built, and the kept block stays.
TEST_P(ReplyPathTest, BuildsNoReplyLongerThanAskedFor)
{
    fillToReply(buffer, GetParam().size);
    const std::size_t size = replyBytes(buffer);
    ReplyBlock* const fitting = newReplyBlock(size);
    ASSERT_NE(fitting, nullptr);
    for (ReplyBlock* const offered : {static_cast<ReplyBlock*>(nullptr), fitting}) {
        offer(kept, offered);
        std::size_t built = 0;
        EXPECT_EQ(build(size - 1, built), nullptr) << (offered ? "with" : "without") << " a block";
        EXPECT_EQ(kept.block.load(), offered);
        ReplyBlock* const block = build(size, built);
        EXPECT_NE(block, nullptr);
        EXPECT_EQ(built, size);
        keepReply(kept, block);
    }
    releaseKeptReply(kept);
}

INSTANTIATE_TEST_SUITE_P(Paths, ReplyPathTest,
                         ::testing::Values(PathCase{"Short", SHORT_REPLY_BYTES / 4},
                                           PathCase{"Long", 4 * SHORT_REPLY_BYTES}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
