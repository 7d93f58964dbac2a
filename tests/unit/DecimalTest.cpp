// The decimal writer across the whole 32-bit range: every value up to a
// million, a stride through the rest, and each side of every power of ten
// and of two, against the C library.

#include "history/Decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string written(std::uint32_t value, std::size_t width)
{
    char digits[MOST_DECIMAL_DIGITS + 1] = {};
    return std::string(digits, writeDecimal(digits, value, width));
}

std::string expected(std::uint32_t value, std::size_t width)
{
    char digits[MOST_DECIMAL_DIGITS + 1] = {};
    std::snprintf(digits, sizeof digits, "%0*lu", static_cast<int>(width),
                  static_cast<unsigned long>(value));
    return digits;
}

std::vector<std::uint32_t> valuesToCheck()
{
    std::vector<std::uint32_t> values;
    for (std::uint32_t value = 0; value < (1u << 20); ++value)
        values.push_back(value);
    for (std::uint64_t value = 1u << 20; value <= UINT32_MAX; value += 8191)
        values.push_back(static_cast<std::uint32_t>(value));
    for (std::uint64_t edge = 1; edge <= UINT32_MAX; edge *= 10)
        for (std::uint64_t value = edge - 2; value <= edge + 2 && value <= UINT32_MAX; ++value)
            values.push_back(static_cast<std::uint32_t>(value));
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t power = std::uint32_t{1} << bit;
        for (std::uint32_t value : {power - 1, power, power + 1})
            values.push_back(value);
    }
    values.push_back(UINT32_MAX);
    return values;
}

TEST(DecimalTest, WritesEveryRangeOfThirtyTwoBitValues)
{
    unsigned long wrong = 0;
    for (const std::uint32_t value : valuesToCheck()) {
        const std::string digits = written(value, 1);
        if (digits != expected(value, 1) && ++wrong <= 3)
            ADD_FAILURE() << value << " written as " << digits;
    }
    EXPECT_EQ(wrong, 0u);
}

// Zeros lead up to the width; a longer number keeps all its digits.
TEST(DecimalTest, PadsToTheWidth)
{
    const struct {
        std::uint32_t value;
        std::size_t width;
    } cases[] = {{0, 1}, {0, 4}, {7, 2}, {59, 2}, {999, 3}, {2026, 2}, {UINT32_MAX, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(written(c.value, c.width), expected(c.value, c.width))
            << c.value << " in " << c.width;
}

}  // namespace
