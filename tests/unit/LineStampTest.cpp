/*
 * Checks the text makeLineStamp writes for given times, including its trailing space.
 */
#include "history/LineStamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StampCase {
    LocalTime time;
    const char* expected;
};

class LineStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(LineStampTest, FormatsDayMonthYearAnd24HourClockWithMilliseconds)
{
    // The returned length, not a NUL, marks where the stamp ends.
    char stamp[LONGEST_STAMP];
    const std::size_t length = makeLineStamp(GetParam().time, stamp);
    EXPECT_EQ(std::string(stamp, length), GetParam().expected);
}

// Widths are minimums: 45 milliseconds become .045, while the year 987 gets no padding. Fields of
// 65535 are written whole, making 44 characters that the buffer has to hold.
INSTANTIATE_TEST_SUITE_P(
    Stamps, LineStampTest,
    ::testing::Values(StampCase{{2007, 3, 5, 9, 4, 7, 45}, "[05-03-2007 09:04:07.045] "},
                      StampCase{{2007, 3, 5, 9, 4, 7, 5}, "[05-03-2007 09:04:07.005] "},
                      StampCase{{2007, 3, 5, 9, 4, 7, 450}, "[05-03-2007 09:04:07.450] "},
                      StampCase{{2026, 12, 31, 23, 59, 59, 999}, "[31-12-2026 23:59:59.999] "},
                      StampCase{{2000, 1, 1, 0, 0, 0, 0}, "[01-01-2000 00:00:00.000] "},
                      StampCase{{987, 10, 10, 10, 10, 10, 10}, "[10-10-987 10:10:10.010] "},
                      StampCase{{65535, 65535, 65535, 65535, 65535, 65535, 65535},
                                "[65535-65535-65535 65535:65535:65535.65535] "}));

}  // namespace
