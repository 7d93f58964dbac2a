#pragma once

// For test programs that link the plugin's entry points in themselves: what
// the module's entry point and InitPlugin would have set up.

#include "module/ProcessState.h"
#include "plugin/HistoryCommand.h"
#include "plugin/HostBindings.h"

#include "tests/support/TestValues.h"

#include <cstdint>
#include <string>

inline void setUpLinkedPlugin(SendToFunction sendTo)
{
    InitializeCriticalSection(&historyLock);
    hostBindings.sendTo = sendTo;
    hostBindings.historyCommandId = TEST_COMMAND_ID;
}

// The message with its terminator, passed as the hub passes chat.
inline bool say(const std::string& message)
{
    return onPublicMessage(nullptr, message.data(), static_cast<std::int32_t>(message.size()));
}

inline void tearDownLinkedPlugin()
{
    DeleteCriticalSection(&historyLock);
}
