// Everything the host calls: by name, and the command handler it was given.
// Each hands the work to the code that does it.

#include "Exports.h"

#include "ChatCapture.h"
#include "HistoryReply.h"
#include "PluginStartup.h"

#include "module/ProcessState.h"
#include "ui/ConfigDialog.h"

extern "C" const char* PLUGIN_CALL InitPlugin(HostFunctionResolver resolve)
{
    return startPlugin(resolve);
}

extern "C" HookResult PLUGIN_CALL onPublicMessage(void*, const char* message, std::int32_t length)
{
    captureChatMessage(message, length);
    return HOOK_TRUE;
}

extern "C" std::int32_t PLUGIN_CALL GetConfig(HWND owner)
{
    return showConfigDialog(owner);
}

void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t, std::uint32_t,
                                  std::uint32_t)
{
    if (commandId == processState.hostBindings.historyCommandId)
        sendHistory(user);
}
