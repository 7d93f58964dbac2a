#pragma once

#include "PluginApi.h"

// What this plugin resolved and registered at start-up: the host's functions,
// and the identifier the host answered for the history command, which the
// host's table has no place for.
extern HostFunctions hostFunctions;
extern std::int32_t historyCommandId;
