#pragma once

// For test programs that link the plugin's entry points in themselves: what
// the module's entry point and InitPlugin would have set up, for a fresh fake
// host whose table the plugin takes as it is.

#include "module/ProcessState.h"
#include "plugin/Exports.h"
#include "plugin/PluginStartup.h"

#include "tests/support/FakeHost.h"

#include <cstdint>
#include <string>

inline void setUpLinkedPlugin()
{
    InitializeCriticalSection(&processState.historyLock);
    fakeHost = FakeHost{};
    static_cast<HostFunctions&>(processState.hostBindings) = fakeHostFunctions;
    processState.hostBindings.historyCommandId = fakeHost.commandId;
}

// The message with its terminator, passed as the hub passes chat.
inline bool say(const std::string& message)
{
    return onPublicMessage(nullptr, message.data(), static_cast<std::int32_t>(message.size()));
}

inline void tearDownLinkedPlugin()
{
    DeleteCriticalSection(&processState.historyLock);
}
