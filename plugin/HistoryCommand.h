#pragma once

#include "PluginApi.h"

// The handler registered for "history": sends the stored lines to the user
// who asked, and to no one else.
void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t,
                                  std::uint32_t, std::uint32_t);
