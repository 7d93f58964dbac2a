#pragma once

#include "Allocation.h"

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
struct HistoryBuffer {
    HistoryEntry* head = nullptr;  // oldest; null when empty
    HistoryEntry* tail = nullptr;  // newest; meaningful only while count > 0
    std::uint32_t count = 0;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    // Derived from the chain and kept by every change to it.
    std::size_t textBytes = 0;    // the entries' sizes, added up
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

// A line from this many bytes on has its block allocated and filled before
// historyLock is taken, and freed after it, so that neither holds up any
// other line. Shorter lines are allocated and freed under the lock, in chain
// order (see storeLine): under Wine, lines of 4 to 8 KiB allocated out of
// that order slowed a reply's walk two to three times, and one of 32 KiB
// holds the lock for 25 to 35 us (docs/benchmarks.md).
constexpr std::size_t LONG_LINE_BYTES = 32 * 1024;

// An entry owned outside the chain.
using EntryBlock = std::unique_ptr<HistoryEntry, ReleaseBytes>;

// A line on its way into the buffer, made ready by prepareLine before the
// lock is taken.
struct PendingLine {
    const char* line = nullptr;
    std::size_t length = 0;
    std::size_t terminators = 0;  // how many "|" the line holds
    EntryBlock entry;             // a long line's block, all but its stamp; else null
};

// Counts the line's "|" and, for a long line, allocates its block and copies
// the line in. Answers false when that block cannot be had: the line is lost.
bool prepareLine(PendingLine& pending, const char* line, std::size_t length);

// Stamps the pending line with the current local time and stores it, dropping
// the oldest line when full. A dropped line of LONG_LINE_BYTES or more is
// handed back in `dropped`, unlinked, to be freed once the lock is released;
// a shorter one is freed at once. Answers false, with the buffer as it was,
// when an ordinary line cannot be allocated and is lost.
bool storeLine(HistoryBuffer& buffer, PendingLine& pending, EntryBlock& dropped);

// Both at once, for callers with the buffer to themselves.
inline bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length)
{
    PendingLine pending;
    EntryBlock dropped;
    return prepareLine(pending, line, length) && storeLine(buffer, pending, dropped);
}

// The same for a line up to its NUL.
inline bool appendLine(HistoryBuffer& buffer, const char* line)
{
    return appendLine(buffer, line, std::strlen(line));
}
