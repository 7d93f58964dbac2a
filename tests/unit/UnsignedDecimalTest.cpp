#include "module/UnsignedDecimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct DecimalCase {
    std::string text;
    std::optional<std::uint32_t> value;
};

class UnsignedDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(UnsignedDecimalTest, ReadsTheLeadingNumberOrNothing)
{
    EXPECT_EQ(parseUnsignedDecimal(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnsignedDecimalTest,
    ::testing::Values(DecimalCase{"100", 100u}, DecimalCase{"250\r\n", 250u},
                      DecimalCase{"  \t42", 42u}, DecimalCase{"0", 0u},
                      DecimalCase{"007", 7u}, DecimalCase{"12abc", 12u},
                      DecimalCase{"4294967295", 4294967295u}, DecimalCase{"", std::nullopt},
                      DecimalCase{"   ", std::nullopt}, DecimalCase{"abc", std::nullopt},
                      DecimalCase{"-5", std::nullopt}, DecimalCase{"+5", std::nullopt},
                      DecimalCase{"4294967296", std::nullopt},
                      DecimalCase{"99999999999999999999999", std::nullopt}));

}  // namespace
