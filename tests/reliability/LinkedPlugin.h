#pragma once

// For test programs that link the plugin's entry points in themselves: what
// the module's entry point and InitPlugin would have set up.

#include "module/ProcessState.h"
#include "plugin/HistoryCommand.h"
#include "plugin/HostBindings.h"

#include <cstdint>

const std::int32_t HISTORY_COMMAND_ID = 7;

inline void setUpLinkedPlugin(SendToFunction sendTo)
{
    InitializeCriticalSection(&historyLock);
    hostBindings.sendTo = sendTo;
    hostBindings.historyCommandId = HISTORY_COMMAND_ID;
}

inline void tearDownLinkedPlugin()
{
    DeleteCriticalSection(&historyLock);
}
