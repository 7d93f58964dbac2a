#include "ChatCapture.h"

#include "module/ProcessState.h"

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"

// The line's entry is made before locking, so the lock covers the stamp and
// the link alone.
void captureChatMessage(const char* message, std::int32_t length)
{
    std::size_t lineLength = 0;
    if (!findChatLine(message, length, lineLength))
        return;
    HistoryEntry* const entry = newHistoryEntry(message, lineLength);
    if (entry == nullptr)
        return;
    HistoryLockGuard lock;
    appendEntry(historyBuffer, entry);
}
