#include "ChatCapture.h"

#include "module/ProcessState.h"

#include "history/ChatLine.h"
#include "history/HistoryBuffer.h"

// The line is copied from the host's message straight into its entry, under
// the lock with the rest of the append (see appendLine); the message is only
// read, and nothing keeps a reference to it.
void captureChatMessage(const char* message, std::int32_t length)
{
    std::size_t lineLength = 0;
    if (!findChatLine(message, length, lineLength))
        return;
    HistoryLockGuard lock;
    appendLine(historyBuffer, message, lineLength);
}
