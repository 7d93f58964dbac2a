#include "ChatCapture.h"
#include "ChatLine.h"

#include "module/ProcessState.h"

#include "history/HistoryBuffer.h"

#include <string>

void captureChatMessage(const char* message, std::int32_t length)
{
    // Copied before locking, so the lock covers the append alone.
    std::string line;
    if (copyChatLine(message, length, line)) {
        HistoryLockGuard lock;
        appendLine(historyBuffer, line.c_str());
    }
}
