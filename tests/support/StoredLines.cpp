/*
 * Gives tests a locked buffer's texts, checked against the buffer's rules; the two stamped
 * variants share one remover and differ only in how they measure a stamp.
 */
#include "StoredLines.h"
#include "TestValues.h"

#include "testkit/BufferRules.h"

#include <gtest/gtest.h>

std::vector<std::string> storedTexts(LockedBuffer locked)
{
    std::string broken;
    std::vector<std::string> texts = checkedTexts(locked, broken);
    // Not fatal, so the texts are still returned for the caller to compare.
    EXPECT_EQ(broken, "") << "a rule of the buffer is broken";
    return texts;
}

namespace {

// The texts with the stamp that starts each removed, after checking it.
template <typename StampLength>
std::vector<std::string> withoutStamps(std::vector<std::string> texts, StampLength stampLength)
{
    for (std::string& text : texts) {
        // Zero means no stamp was found: the test fails, and the erase below leaves the text
        // whole.
        const std::size_t length = stampLength(text);
        EXPECT_NE(length, 0u) << text;
        text.erase(0, length);
    }
    return texts;
}

}  // namespace

std::vector<std::string> storedLines(LockedBuffer locked)
{
    return withoutStamps(storedTexts(locked), [](const std::string& text) {
        return text.compare(0, FIXED_STAMP.size(), FIXED_STAMP) == 0 ? FIXED_STAMP.size() : 0;
    });
}

std::vector<std::string> clockStampedLines(LockedBuffer locked)
{
    return withoutStamps(storedTexts(locked), [](const std::string& text) {
        std::smatch stamp;
        // The match must begin at the first character, so a stamp further into the text counts as
        // none.
        return std::regex_search(text, stamp, CLOCK_STAMP, std::regex_constants::match_continuous)
                   ? static_cast<std::size_t>(stamp.length())
                   : 0;
    });
}
