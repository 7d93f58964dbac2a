// Everything the host calls by name, each handing the work to the code that
// does it.

#include "ChatCapture.h"
#include "PluginApi.h"
#include "PluginStartup.h"

#include "ui/ConfigDialog.h"

extern "C" const char* PLUGIN_CALL InitPlugin(HostFunctionResolver resolve)
{
    return startPlugin(resolve);
}

extern "C" bool PLUGIN_CALL onPublicMessage(void*, const char* message, std::int32_t length)
{
    captureChatMessage(message, length);
    return true;
}

extern "C" std::int32_t PLUGIN_CALL GetConfig(HWND owner)
{
    return showConfigDialog(owner);
}
