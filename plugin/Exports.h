#pragma once

#include "abi/PluginApi.h"

// Besides the exports the contract declares, the one function of the plugin
// the host calls by address: the handler registered for "history".
void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t, std::uint32_t,
                                  std::uint32_t);
