#include "history/CapacityText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

struct CapacityCase {
    std::string text;
    std::uint32_t capacity;  // 0: malformed or zero, the default stays
    std::string unread;  // what the reader leaves untaken
};

class CapacityTextTest : public ::testing::TestWithParam<CapacityCase> {};

// A settings file may hold anything after the number, in any amount, and is
// read in pieces: however it is cut, the reader takes the same bytes and
// gives the same capacity, and takes nothing once the number has ended.
TEST_P(CapacityTextTest, ReadsNoFurtherThanTheNumberNeedsInPiecesOfAnySize)
{
    const std::string& text = GetParam().text;
    const std::size_t wanted = text.size() - GetParam().unread.size();
    for (std::size_t piece = 1; piece <= std::max<std::size_t>(text.size(), 1); ++piece) {
        CapacityText reader;
        std::size_t taken = 0;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            const std::size_t size = std::min(piece, text.size() - at);
            const std::size_t took = reader.feed(text.data() + at, size);
            taken += took;
            if (took < size)
                break;
        }
        EXPECT_EQ(taken, wanted) << text << " in pieces of " << piece;
        if (taken < text.size()) {
            EXPECT_EQ(reader.feed(text.data(), text.size()), 0u)
                << text << " in pieces of " << piece;
        }
        EXPECT_EQ(reader.capacity(), GetParam().capacity) << text << " in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CapacityTextTest,
    ::testing::Values(CapacityCase{"100", 100u, ""}, CapacityCase{"250\r\n", 250u, "\r\n"},
                      CapacityCase{std::string("250\0\0\0", 6), 250u, std::string(3, '\0')},
                      CapacityCase{"  \t42", 42u, ""}, CapacityCase{"\n\v\f\r7", 7u, ""},
                      CapacityCase{"0", 0u, ""}, CapacityCase{"007", 7u, ""},
                      CapacityCase{"12abc", 12u, "abc"}, CapacityCase{"7 lines", 7u, " lines"},
                      CapacityCase{"4294967295", 4294967295u, ""},
                      CapacityCase{"429496729 5", 429496729u, " 5"}, CapacityCase{"", 0u, ""},
                      CapacityCase{"   ", 0u, ""}, CapacityCase{"abc", 0u, "abc"},
                      CapacityCase{"-5", 0u, "-5"}, CapacityCase{"+5", 0u, "+5"},
                      CapacityCase{"4294967296", 0u, "6"}, CapacityCase{"4294967300", 0u, "0"},
                      CapacityCase{"99999999999999999999999", 0u, "99999999999999"}));

struct TypedCase {
    std::string text;
    std::uint32_t capacity;  // 0: refused
};

class TypedCapacityTest : public ::testing::TestWithParam<TypedCase> {};

// What the operator types is a number alone: a separator or a suffix read as
// the end of the number would give a far smaller size and trim the history.
TEST_P(TypedCapacityTest, IsTheNumberAloneBetweenBlanksOrNothing)
{
    const std::string& text = GetParam().text;
    EXPECT_EQ(readTypedCapacity(text.data(), text.size()), GetParam().capacity) << text;
}

const std::string MANY_BLANKS(100000, ' ');

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedCapacityTest,
    ::testing::Values(TypedCase{"42", 42u}, TypedCase{"  42  ", 42u},
                      TypedCase{"\t\n\v\f\r42\r\n\t", 42u}, TypedCase{"007 ", 7u},
                      TypedCase{MANY_BLANKS + "42" + MANY_BLANKS, 42u},
                      TypedCase{" 4294967295 ", 4294967295u}, TypedCase{"1,000", 0u},
                      TypedCase{"10 000", 0u}, TypedCase{"10.000", 0u}, TypedCase{"1e6", 0u},
                      TypedCase{"12abc", 0u}, TypedCase{"7 x", 0u}, TypedCase{"429496729 5", 0u},
                      TypedCase{"", 0u}, TypedCase{"   ", 0u}, TypedCase{" 0 ", 0u},
                      TypedCase{"-5", 0u}, TypedCase{"+5", 0u}, TypedCase{"4294967296 ", 0u},
                      TypedCase{"99999999999999999999999", 0u}));

}  // namespace
