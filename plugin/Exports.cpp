// Everything the host calls by name. Each entry point keeps every exception
// inside the module and hands the work to the code that does it.

#include "ChatCapture.h"
#include "PluginApi.h"
#include "PluginStartup.h"

#include "ui/ConfigDialog.h"

extern "C" const char* PLUGIN_CALL InitPlugin(HostFunctionResolver resolve)
{
    try {
        return startPlugin(resolve);
    } catch (...) {
        return nullptr;
    }
}

extern "C" bool PLUGIN_CALL onPublicMessage(void*, const char* message, std::int32_t length)
{
    try {
        captureChatMessage(message, length);
    } catch (...) {
        // A line that cannot be stored is lost; the hub goes on.
    }
    return true;
}

extern "C" std::int32_t PLUGIN_CALL GetConfig(HWND owner)
{
    try {
        return showConfigDialog(owner);
    } catch (...) {
        return -1;
    }
}
