#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t DEFAULT_HISTORY_CAPACITY = 100;

// One stored line: its capture stamp followed by the chat line.
struct HistoryEntry {
    std::string text;
    HistoryEntry* next = nullptr;  // the next newer entry
    // Derived from text, so that a reply copies a line without a "|" whole,
    // without looking into it.
    std::size_t terminators = 0;  // how many "|" text holds
};

// The newest chat lines, oldest first, in a chain owned by the buffer. The
// chain is linked by hand so that appending and evicting touch only its two
// ends. The buffer takes no lock: its users serialise on historyLock.
struct HistoryBuffer {
    HistoryEntry* head = nullptr;  // oldest; null when empty
    HistoryEntry* tail = nullptr;  // newest; meaningful only while count > 0
    std::uint32_t count = 0;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    // Derived from the chain and kept by every change to it, so that a reply
    // is sized without walking the chain.
    std::size_t textBytes = 0;    // the sizes of the stored texts, added up
    std::size_t terminators = 0;  // the entries' terminators, added up

    constexpr HistoryBuffer() = default;
    ~HistoryBuffer();
    HistoryBuffer(const HistoryBuffer&) = delete;
    HistoryBuffer& operator=(const HistoryBuffer&) = delete;
};

std::uint32_t getCapacity(const HistoryBuffer& buffer);

// Trims the oldest lines at once when fewer are allowed. The capacity must be
// at least 1; every caller refuses 0.
void setCapacity(HistoryBuffer& buffer, std::uint32_t capacity);

// Stamps the line with the current local time and stores it, dropping the
// oldest line when full. Reads the line up to its NUL. If allocation fails it
// throws before the buffer is touched, so the buffer stays as it was.
void appendLine(HistoryBuffer& buffer, const char* line);
