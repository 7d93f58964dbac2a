#pragma once

#include "ChunkPool.h"
#include "HistoryChunk.h"
#include "LocalTime.h"
#include "LockedBuffer.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr std::uint32_t DEFAULT_HISTORY_CAPACITY = 100;

// The newest chat lines, oldest first, as records in a chain of chunks owned
// by the buffer (see HistoryChunk.h). Appending and evicting touch only the
// chain's two ends. The buffer takes no lock: its users serialise on a lock
// of their own, which every function that needs it asks for as a token
// (LockedBuffer.h), and nothing it does under that lock allocates or frees.
// Constant-initialised and with no destructor, so that nothing of it runs
// before or after the module's own code; clearHistory empties it.
struct HistoryBuffer {
    HistoryChunk* head = nullptr;  // the oldest record's chunk; null when empty
    std::uint32_t headRecord = 0;  // the oldest record's place in head
    HistoryChunk* tail = nullptr;  // the newest record's chunk; null when empty
    std::uint32_t count = 0;
    std::uint32_t capacity = DEFAULT_HISTORY_CAPACITY;
    // Derived from the records and kept by every change to them, so that a
    // reply is sized without reading them.
    std::size_t textBytes = 0;  // the records' bytes, line feeds included
    std::size_t terminators = 0;  // the records' "|", added up
    // The chunks that have left the chain or are yet to join it.
    ChunkPool pool;
};

static_assert(std::is_trivially_destructible<HistoryBuffer>::value,
              "the module's buffer must need no exit-time destructor");

inline std::uint32_t getCapacity(LockedBuffer locked)
{
    return locked.buffer().capacity;
}

// Trims the oldest lines at once when fewer are allowed. The capacity must be
// at least 1; every caller refuses 0.
void setCapacity(LockedBuffer locked, std::uint32_t capacity);

// A line made ready for storing before the caller's lock is taken: its "|"
// counted, its size as it is stored (StoredText.h) and, for a line too long
// to share a chunk, its own chunk allocated and the line stored into it.
// Only the stamp and the link are left for the lock.
struct PreparedLine {
    const char* line;  // read again by storeLine unless the line has a chunk
    std::size_t length;
    std::size_t storedLength;
    std::size_t terminators;
    bool mended;  // stored otherwise than sent, not copied as it is
    HistoryChunk* chunk;  // the line's own chunk, or null
};

// No lock needed. Answers false when the line's own chunk cannot be had: the
// line is lost. A prepared line must be stored, once; one with a chunk of
// its own always is.
bool prepareLine(PreparedLine& prepared, const char* line, std::size_t length);

// Stamps the prepared line with the given local time and stores it,
// dropping the oldest line when full. Answers false, with the buffer as it
// was, when the line needs a new chunk and the stock has none: the caller
// lets the lock go, allocates one (newStockChunk), hands it over
// (stockChunk) and stores again. Stamps follow the order of storing only if
// each time is read under the lock that serialises the stores.
bool storeLine(LockedBuffer locked, const PreparedLine& prepared, const LocalTime& time);

// Prepares the line and stores it, stamped with now() read under the lock:
// underLock(operation) takes the caller's lock, runs operation(locked) with
// its token, and frees what the buffer released once it has let it go.
// When the stock has no chunk for the line, one is allocated between two
// holds of the lock. Answers false when the line is lost for want of
// memory.
template <typename UnderLock, typename Clock>
bool appendLine(const char* line, std::size_t length, UnderLock underLock, Clock now)
{
    PreparedLine prepared;
    if (!prepareLine(prepared, line, length))
        return false;
    HistoryChunk* chunk = nullptr;
    for (;;) {
        bool stored = false;
        underLock([&](LockedBuffer locked) {
            if (chunk != nullptr)
                stockChunk(locked.buffer().pool, chunk);
            stored = storeLine(locked, prepared, now());
        });
        if (stored)
            return true;
        chunk = newStockChunk();
        if (chunk == nullptr)
            return false;
    }
}

// Frees every chunk and leaves the buffer empty, its capacity kept. No view
// may be open.
void clearHistory(LockedBuffer locked);
