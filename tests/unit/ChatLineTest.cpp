#include "history/ChatLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ChatCase {
    const char* name;
    std::string raw;
    std::int32_t length;
    bool recorded;
    std::string line;
};

class ChatLineTest : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatLineTest, RecordsOnlyNickLinesWithoutTheirLastByteUpToANul)
{
    const ChatCase& c = GetParam();
    const std::size_t UNTOUCHED = 12345;
    std::size_t length = UNTOUCHED;
    EXPECT_EQ(findChatLine(c.raw.data(), c.length, length), c.recorded);
    if (c.recorded)
        EXPECT_EQ(std::string(c.raw.data(), length), c.line);
    else
        EXPECT_EQ(length, UNTOUCHED);
}

const std::string WITH_NUL("<a> x\0y|", 8);

INSTANTIATE_TEST_SUITE_P(
    Messages, ChatLineTest,
    ::testing::Values(ChatCase{"Empty", "", 0, false, ""},
                      ChatCase{"OneByte", "<", 1, false, ""},
                      ChatCase{"NegativeLength", "<a> hi|", -7, false, ""},
                      ChatCase{"Action", "* bob waves|", 12, false, ""},
                      ChatCase{"ProtocolCommand", "$MyINFO $ALL x|", 15, false, ""},
                      ChatCase{"NickAndTerminatorOnly", "<|", 2, true, "<"},
                      ChatCase{"Ordinary", "<alice> hello|", 14, true, "<alice> hello"},
                      ChatCase{"LastByteNotTerminator", "<alice> hello", 13, true, "<alice> hell"},
                      ChatCase{"LengthShorterThanText", "<alice> hello|", 5, true, "<ali"},
                      ChatCase{"NulInside", WITH_NUL, 8, true, "<a> x"},
                      ChatCase{"NulFirstAfterNick", std::string("<\0|", 3), 3, true, "<"},
                      ChatCase{"HighBytes", "<\xe9> \xff|", 6, true, "<\xe9> \xff"}),
    [](const ::testing::TestParamInfo<ChatCase>& info) { return std::string(info.param.name); });

}  // namespace
