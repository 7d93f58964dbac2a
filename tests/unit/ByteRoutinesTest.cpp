#include "history/routines/ByteRoutines.h"

#include "tests/support/ByteRoutineSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

namespace {

// Bytes around "|" (0x7C) and with its bit pattern plus the high bit.
const char FILLER[] = {'x', '\x7d', '\x7b', '\xfc', '\0', '\xff'};

class FindTerminatorTest : public EveryByteRoutineSet {};

// Every length up to a few blocks, starting at every offset into a block of
// the heap and ending where that block ends: a read past the end is caught
// under AddressSanitizer, and a read before the start finds one of the "|"
// put there as decoys.
TEST_P(FindTerminatorTest, FindsTheFirstTerminatorReadingOnlyTheRange)
{
    const auto find = GetParam().routines->findTerminator;
    for (std::size_t length = 0; length <= 50; ++length) {
        for (std::size_t offset = 0; offset < 16; ++offset) {
            // first == length: no "|" at all.
            for (std::size_t first = 0; first <= length; ++first) {
                const std::unique_ptr<char[]> block(new char[offset + length]);
                std::fill(block.get(), block.get() + offset, '|');
                char* const begin = block.get() + offset;
                for (std::size_t i = 0; i < length; ++i)
                    begin[i] = FILLER[i % sizeof FILLER];
                if (first < length)
                    begin[first] = '|';
                if (first + 17 < length)
                    begin[first + 17] = '|';
                ASSERT_EQ(find(begin, begin + length), begin + first)
                    << "length " << length << ", offset " << offset;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, FindTerminatorTest, ::testing::ValuesIn(BYTE_ROUTINE_SETS),
                         byteRoutineSetName);

struct CountCase {
    std::string text;
    std::size_t terminators;
};

class CountTerminatorsTest : public EveryByteRoutineSet {};

TEST_P(CountTerminatorsTest, CountsEveryTerminator)
{
    const CountCase cases[] = {
        {"", 0},
        {"|", 1},
        {"<a> no terminator at all, but more than one block of it", 0},
        {std::string(40, '|'), 40},
        {"|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x|x", 18},
        {"<a> a terminator at the very end of two blocks of t|", 1},
        {"|<a> and one at the very start", 1},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(countTerminators(c.text.data(), c.text.data() + c.text.size()), c.terminators)
            << c.text;
}

INSTANTIATE_TEST_SUITE_P(Sets, CountTerminatorsTest, ::testing::ValuesIn(BYTE_ROUTINE_SETS),
                         byteRoutineSetName);

}  // namespace
