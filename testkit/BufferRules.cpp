#include "BufferRules.h"

#include "history/HistoryView.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t terminatorsIn(const char* begin, const char* end)
{
    return static_cast<std::size_t>(std::count(begin, end, '|'));
}

// Each chunk's count of "|" over all its records, the evicted ones too, and
// the stock's count. Of a stocked chunk only the link is read: the rest is
// whatever its last use or the allocator left.
const char* brokenChunkRule(const HistoryBuffer& buffer)
{
    for (const HistoryChunk* chunk = buffer.head; chunk != nullptr; chunk = chunk->next) {
        const char* const bytes = chunkBytes(chunk);
        if (chunk->records != 0 &&
            terminatorsIn(bytes + chunk->begin, bytes + recordEnd(chunk, chunk->records - 1)) !=
                chunk->terminators)
            return "a chunk's count of \"|\"";
        if (chunk->next == nullptr && chunk != buffer.tail)
            return "the tail is the chain's last chunk";
    }
    std::uint32_t stocked = 0;
    for (const HistoryChunk* chunk = buffer.pool.stock.first; chunk != nullptr;
         chunk = chunk->nextFreed)
        ++stocked;
    if (stocked != buffer.pool.stocked || stocked > STOCKED_CHUNKS)
        return "the stock's count";
    return nullptr;
}

}  // namespace

std::vector<std::string> checkedTexts(LockedBuffer locked, std::string& broken)
{
    const HistoryBuffer& buffer = locked.buffer();
    std::vector<std::string> texts;
    std::size_t textBytes = 0;
    std::size_t terminators = 0;
    bool lineFeeds = true;
    // A look, not an open view, so that the check changes nothing.
    HistoryView view;
    lookAt(locked, view);
    forEachRecord(view, [&](const HistoryRecord& record) {
        texts.emplace_back(record.text, record.size);
        // Each record's bytes start with the line feed the reply sends.
        lineFeeds = lineFeeds && record.text[-1] == '\n';
        textBytes += 1 + record.size;
        terminators += terminatorsIn(record.text, record.text + record.size);
    });
    const char* const chunkRule = brokenChunkRule(buffer);
    if (!lineFeeds)
        broken = "a line feed before each record";
    else if (buffer.textBytes != textBytes)
        broken = "the buffer's text bytes";
    else if (buffer.terminators != terminators)
        broken = "the buffer's count of \"|\"";
    else if (texts.size() != buffer.count)
        broken = "the count of records";
    else if (buffer.count > buffer.capacity)
        broken = "no more records than the capacity";
    else if ((buffer.head == nullptr) != (buffer.count == 0) ||
             (buffer.tail == nullptr) != (buffer.count == 0))
        broken = "head and tail null exactly when empty";
    else if (chunkRule != nullptr)
        broken = chunkRule;
    else
        broken.clear();
    return texts;
}
