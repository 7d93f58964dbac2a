#pragma once

#include "abi/PluginApi.h"

// Resolves the host functions and registers the history command and its
// help lines: the description text, or null when the plugin may not or
// cannot start.
const char* startPlugin(HostFunctionResolver resolve);
