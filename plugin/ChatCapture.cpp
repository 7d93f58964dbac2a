#include "ChatLine.h"
#include "PluginApi.h"

#include "module/ProcessState.h"

#include "history/HistoryBuffer.h"

#include <string>

extern "C" bool PLUGIN_CALL onPublicMessage(void*, const char* message, std::int32_t length)
{
    try {
        // Copied before locking, so the lock covers the append alone.
        std::string line;
        if (copyChatLine(message, length, line)) {
            HistoryLockGuard lock;
            appendLine(historyBuffer, line.c_str());
        }
    } catch (...) {
        // A line that cannot be stored is lost; the hub goes on.
    }
    return true;
}
