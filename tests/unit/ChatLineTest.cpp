/*
 * Runs findChatLine over the shared capture cases and checks its answer, and the length it writes,
 * against the stored text each case expects.
 */
#include "history/ChatLine.h"

#include "tests/support/CaptureCases.h"
#include "tests/support/TestValues.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ChatLineTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(ChatLineTest, FindsOnlyNickLinesWithoutTheirLastByteUpToANul)
{
    const CaptureCase& c = GetParam();
    // A marker value: on a rejected message the length must still hold it afterwards.
    const std::size_t UNTOUCHED = 12345;
    std::size_t length = UNTOUCHED;
    EXPECT_EQ(findChatLine(c.message.data(), c.length, length), !c.stored.empty());
    if (c.stored.empty())
        EXPECT_EQ(length, UNTOUCHED);
    else
        EXPECT_EQ(std::string(c.message.data(), length), c.stored.front());
}

INSTANTIATE_TEST_SUITE_P(Messages, ChatLineTest, ::testing::ValuesIn(CAPTURE_CASES),
                         caseName<CaptureCase>);

}  // namespace
