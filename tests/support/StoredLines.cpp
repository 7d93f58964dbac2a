#include "StoredLines.h"
#include "TestValues.h"

#include "history/HistoryView.h"

#include <gtest/gtest.h>

#include <algorithm>

std::vector<std::string> storedTexts(HistoryBuffer& buffer)
{
    std::vector<std::string> texts;
    std::size_t textBytes = 0;
    std::size_t terminators = 0;
    HistoryView view;
    openView(buffer, view);
    forEachRecord(view, [&](const HistoryRecord& record) {
        const std::string text(record.text, record.size);
        texts.push_back(text);
        const auto found = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
        EXPECT_EQ(record.terminators, found) << text;
        // Each record's bytes start with the line feed the reply sends.
        EXPECT_EQ(record.text[-1], '\n') << text;
        textBytes += 1 + text.size();
        terminators += found;
    });
    closeView(buffer, view);
    EXPECT_EQ(buffer.textBytes, textBytes);
    EXPECT_EQ(buffer.terminators, terminators);
    EXPECT_EQ(texts.size(), buffer.count);
    EXPECT_LE(buffer.count, buffer.capacity);
    EXPECT_EQ(buffer.head == nullptr, buffer.count == 0);
    EXPECT_EQ(buffer.tail == nullptr, buffer.count == 0);
    return texts;
}

namespace {

// The texts with the stamp that starts each removed, after checking it.
template <typename StampLength>
std::vector<std::string> withoutStamps(std::vector<std::string> texts, StampLength stampLength)
{
    for (std::string& text : texts) {
        const std::size_t length = stampLength(text);
        EXPECT_NE(length, 0u) << text;
        text.erase(0, length);
    }
    return texts;
}

}  // namespace

std::vector<std::string> storedLines(HistoryBuffer& buffer)
{
    return withoutStamps(storedTexts(buffer), [](const std::string& text) {
        return text.compare(0, FIXED_STAMP.size(), FIXED_STAMP) == 0 ? FIXED_STAMP.size() : 0;
    });
}

std::vector<std::string> clockStampedLines(HistoryBuffer& buffer)
{
    return withoutStamps(storedTexts(buffer), [](const std::string& text) {
        std::smatch stamp;
        return std::regex_search(text, stamp, CLOCK_STAMP, std::regex_constants::match_continuous)
                   ? static_cast<std::size_t>(stamp.length())
                   : 0;
    });
}
