#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr std::uint32_t DEFAULT_HISTORY_CAPACITY = 100;

// One stored line in a single block: this header, then its text, the capture
// stamp followed by the chat line. One block a line keeps the memory a line
// costs close to its text, and a walk of the chain to one miss a line.
struct HistoryEntry {
    HistoryEntry* next;  // the next newer entry
    // Derived from the text, so that a reply copies a line without a "|"
    // whole, without looking into it, and is sized without walking the chain.
    std::size_t size;         // bytes of text
    std::size_t terminators;  // how many "|" the text holds
};

inline const char* entryText(const HistoryEntry& entry)
{
    return reinterpret_cast<const char*>(&entry + 1);
}

// The newest chat lines, oldest first, in a chain owned by the buffer. The
// chain is linked by hand so that appending and evicting touch only its two
// ends. The buffer takes no lock: its users serialise on historyLock.
// It has no destructor, so that the module's one buffer needs no code at
// load or exit: its owner empties it with clearHistory.
struct HistoryBuffer {
    HistoryEntry* head = nullptr;  // oldest; null when empty
    HistoryEntry* tail = nullptr;  // newest; meaningful only while count > 0
    std::uint32_t count = 0;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    // Derived from the chain and kept by every change to it.
    std::size_t textBytes = 0;    // the entries' sizes, added up
    std::size_t terminators = 0;  // the entries' terminators, added up

    constexpr HistoryBuffer() = default;
    HistoryBuffer(const HistoryBuffer&) = delete;
    HistoryBuffer& operator=(const HistoryBuffer&) = delete;
};

std::uint32_t getCapacity(const HistoryBuffer& buffer);

// Frees every stored line; the capacity stays.
void clearHistory(HistoryBuffer& buffer);

// Trims the oldest lines at once when fewer are allowed. The capacity must be
// at least 1; every caller refuses 0.
void setCapacity(HistoryBuffer& buffer, std::uint32_t capacity);

// Stamps the line's bytes with the current local time and stores them,
// dropping the oldest line when full. Answers false, with the buffer as it
// was, when the line cannot be allocated and is lost.
bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length);

// The same for a line up to its NUL.
inline bool appendLine(HistoryBuffer& buffer, const char* line)
{
    return appendLine(buffer, line, std::strlen(line));
}
