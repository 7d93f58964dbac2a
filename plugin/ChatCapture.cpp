#include "ChatCapture.h"

#include "module/ProcessState.h"

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"

// Under the lock, only what must be there: an ordinary line's block (see
// storeLine), the stamp and the link. A long line is copied from the host's
// message before it, and a long line that the append drops is freed after
// it, so that neither holds up anyone else's line. The message is only read,
// and nothing keeps a reference to it.
void captureChatMessage(const char* message, std::int32_t length)
{
    std::size_t lineLength = 0;
    PendingLine pending;
    if (!findChatLine(message, length, lineLength) ||
        !prepareLine(pending, message, lineLength))
        return;
    // Declared before the guard, so freed after the guard releases the lock.
    EntryBlock dropped;
    HistoryLockGuard lock;
    storeLine(historyBuffer, pending, dropped);
}
