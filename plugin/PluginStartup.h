#pragma once

#include "PluginApi.h"

// Resolves the host functions and registers the history command and its
// help lines: the description text, or null when the plugin may not or
// cannot start.
const char* startPlugin(HostFunctionResolver resolve);

// The handler registered for "history", defined with the exports: every
// function the host calls is there.
void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t,
                                  std::uint32_t, std::uint32_t);
