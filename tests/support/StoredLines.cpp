#include "StoredLines.h"

#include "history/HistoryView.h"

#include <gtest/gtest.h>

#include <algorithm>

const std::string FIXED_STAMP = "[05-03-2007 09:04:07.045] ";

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

std::vector<std::string> storedLines(HistoryBuffer& buffer)
{
    std::vector<std::string> lines = storedTexts(buffer);
    for (std::string& line : lines) {
        EXPECT_EQ(line.compare(0, FIXED_STAMP.size(), FIXED_STAMP), 0) << line;
        line.erase(0, FIXED_STAMP.size());
    }
    return lines;
}
