#pragma once

#include "PluginApi.h"

// The handler registered for "history", defined with the exports: every
// function the host calls is there.
void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t,
                                  std::uint32_t, std::uint32_t);
