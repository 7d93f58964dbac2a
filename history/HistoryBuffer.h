#pragma once

#include "HistoryChunk.h"
#include "LocalTime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr std::uint32_t DEFAULT_HISTORY_CAPACITY = 100;

struct HistoryView;

// The newest chat lines, oldest first, as records in a chain of chunks owned
// by the buffer (see HistoryChunk.h). Appending and evicting touch only the
// chain's two ends. The buffer takes no lock: its users serialise on
// historyLock. Constant-initialised and with no destructor, so that nothing
// of it runs before or after the module's own code; clearHistory empties it.
struct HistoryBuffer {
    HistoryChunk* head = nullptr;  // the oldest record's chunk; null when empty
    std::uint32_t headRecord = 0;  // the oldest record's place in head
    HistoryChunk* tail = nullptr;  // the newest record's chunk; null when empty
    std::uint32_t count = 0;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    // Derived from the records and kept by every change to them, so that a
    // reply is sized without reading them.
    std::size_t textBytes = 0;    // the records' bytes, line feeds included
    std::size_t terminators = 0;  // the records' "|", added up
    // A chunk kept for the next one needed, so that steady chat allocates
    // nothing.
    HistoryChunk* spare = nullptr;
    // The open views, oldest first (see HistoryView.h).
    HistoryView* oldestView = nullptr;
    HistoryView* newestView = nullptr;
    // Chunks no view needs any more, for the lock's holder to free once it
    // has let the lock go (takeReleased).
    ChunkList released;
};

static_assert(std::is_trivially_destructible<HistoryBuffer>::value,
              "the module's buffer must need no exit-time destructor");

std::uint32_t getCapacity(const HistoryBuffer& buffer);

// Trims the oldest lines at once when fewer are allowed. The capacity must be
// at least 1; every caller refuses 0.
void setCapacity(HistoryBuffer& buffer, std::uint32_t capacity);

// A line made ready for storing before historyLock is taken: its "|" counted,
// its size with its line breaks indented (LineBreaks.h) and, for a line too
// long to share a chunk, its own chunk allocated and the line stored into
// it. Only the stamp and the link are left for the lock.
struct PreparedLine {
    const char* line;  // read again by storeLine unless the line has a chunk
    std::size_t length;
    std::size_t storedLength;  // with its breaks indented
    std::size_t terminators;
    HistoryChunk* chunk;  // the line's own chunk, or null
};

// No lock needed. Answers false when the line's own chunk cannot be had: the
// line is lost. A prepared line must be stored, once.
bool prepareLine(PreparedLine& prepared, const char* line, std::size_t length);

// Stamps the prepared line with the given local time and stores it,
// dropping the oldest line when full. Answers false, with the buffer as it
// was, when a chunk for the line cannot be allocated and the line is lost.
// Stamps follow the order of storing only if each time is read under the
// lock that serialises the stores.
bool storeLine(HistoryBuffer& buffer, const PreparedLine& prepared, const LocalTime& time);

// Both at once, for a caller that holds the lock throughout.
bool appendLine(HistoryBuffer& buffer, const char* line, std::size_t length,
                const LocalTime& time);

// The same for a line up to its NUL.
inline bool appendLine(HistoryBuffer& buffer, const char* line, const LocalTime& time)
{
    return appendLine(buffer, line, std::strlen(line), time);
}

// The chunks that may be freed now; the caller frees them (releaseChunks)
// after letting historyLock go, since freeing a long line's chunk is slow.
ChunkList takeReleased(HistoryBuffer& buffer);

// Chunks that no view needs: the first, when it is an ordinary one, becomes
// the spare if there is none; the rest are released.
void recycleChunks(HistoryBuffer& buffer, ChunkList& chunks);

// Frees every chunk and leaves the buffer empty, its capacity kept. No view
// may be open.
void clearHistory(HistoryBuffer& buffer);
