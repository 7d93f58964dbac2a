#pragma once

// Values the tests share, so that one name means one thing in every test.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

// The user reference a test host hands to the command handler.
inline void* const TEST_USER = reinterpret_cast<void*>(0x1234);

// What a test host answers for the command the plugin registers.
constexpr std::int32_t TEST_COMMAND_ID = 7;

// A chat message, with its "|", longer than any block a heap keeps free once
// all memory has been taken.
inline const std::string HUGE_MESSAGE = "<b> " + std::string(64 * 1024, 'x') + "|";

// A stamp the platform clock gave, whatever its time: "[dd-mm-yyyy
// hh:mm:ss.mmm] ", each field a group.
inline const std::regex CLOCK_STAMP(R"(\[(\d\d)-(\d\d)-(\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{3})\] )");

// "<n> first" to "<n> last", as chat lines without their "|".
inline std::vector<std::string> numbered(int first, int last)
{
    std::vector<std::string> lines;
    for (int i = first; i <= last; ++i)
        lines.push_back("<n> " + std::to_string(i));
    return lines;
}

// Names each case of a parameterised test by its name field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
