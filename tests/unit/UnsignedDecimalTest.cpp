/*
 * Runs one table of texts through two readers of unsigned decimals, one given a string and one a
 * stream, and expects the same result from both. The stream test also compares what is left
 * unread.
 */
#include "module/UnsignedDecimal.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct DecimalCase {
    std::string text;
    // Empty means no number was read, which differs from 0: "0" gives 0, "" gives nothing.
    std::optional<std::uint32_t> value;
    std::string unread;  // what reading from a stream leaves in it
};

class UnsignedDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(UnsignedDecimalTest, ReadsTheLeadingNumberOrNothing)
{
    EXPECT_EQ(parseUnsignedDecimal(GetParam().text), GetParam().value) << GetParam().text;
}

// A settings file may hold anything after the number, in any amount.
TEST_P(UnsignedDecimalTest, ReadsNoFurtherThanTheNumberNeeds)
{
    std::istringstream in(GetParam().text);
    EXPECT_EQ(readUnsignedDecimal(in), GetParam().value) << GetParam().text;
    // This iterator bypasses the stream's state and skips no white space, so the rest is seen even
    // after a failed read.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GetParam().unread)
        << GetParam().text;
}

// "4294967296" leaves "6": 429496729 still fits, but taking the 6 would pass 4294967295. The
// explicit length 6 keeps the NULs after "250".
INSTANTIATE_TEST_SUITE_P(
    Texts, UnsignedDecimalTest,
    ::testing::Values(DecimalCase{"100", 100u, ""}, DecimalCase{"250\r\n", 250u, "\r\n"},
                      DecimalCase{std::string("250\0\0\0", 6), 250u, std::string(3, '\0')},
                      DecimalCase{"  \t42", 42u, ""}, DecimalCase{"0", 0u, ""},
                      DecimalCase{"007", 7u, ""}, DecimalCase{"12abc", 12u, "abc"},
                      DecimalCase{"4294967295", 4294967295u, ""},
                      DecimalCase{"", std::nullopt, ""}, DecimalCase{"   ", std::nullopt, ""},
                      DecimalCase{"abc", std::nullopt, "abc"},
                      DecimalCase{"-5", std::nullopt, "-5"}, DecimalCase{"+5", std::nullopt, "+5"},
                      DecimalCase{"4294967296", std::nullopt, "6"},
                      DecimalCase{"99999999999999999999999", std::nullopt, "99999999999999"}));

}  // namespace
