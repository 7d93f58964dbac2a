#include "StoredLines.h"

#include <gtest/gtest.h>

#include <algorithm>

const std::string FIXED_STAMP = "[05-03-2007 09:04:07.045] ";

std::vector<std::string> storedTexts(const HistoryBuffer& buffer)
{
    std::vector<std::string> texts;
    const HistoryEntry* last = nullptr;
    std::size_t textBytes = 0;
    std::size_t terminators = 0;
    for (const HistoryEntry* entry = buffer.head; entry != nullptr; entry = entry->next) {
        const std::string text(entryText(*entry), entry->size);
        texts.push_back(text);
        last = entry;
        const auto found = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
        EXPECT_EQ(entry->terminators, found) << text;
        textBytes += text.size();
        terminators += found;
    }
    EXPECT_EQ(buffer.textBytes, textBytes);
    EXPECT_EQ(buffer.terminators, terminators);
    EXPECT_EQ(texts.size(), buffer.count);
    EXPECT_LE(buffer.count, buffer.capacity);
    EXPECT_EQ(buffer.head == nullptr, buffer.count == 0);
    if (buffer.count > 0) {
        EXPECT_EQ(buffer.tail, last);
    }
    return texts;
}

std::vector<std::string> storedLines(const HistoryBuffer& buffer)
{
    std::vector<std::string> lines = storedTexts(buffer);
    for (std::string& line : lines) {
        EXPECT_EQ(line.compare(0, FIXED_STAMP.size(), FIXED_STAMP), 0) << line;
        line.erase(0, FIXED_STAMP.size());
    }
    return lines;
}
