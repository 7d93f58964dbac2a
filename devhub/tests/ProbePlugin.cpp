// A second plugin for the hub's tests. "!later" makes it keep the caller's
// reference past the command; the next public message is then sent to that
// reference, whether its user is still there or not, as
// "<Probe> heard: " + the message as the plugin got it.

#include "abi/PluginApi.h"

#include <string>

namespace {

SendToFunction sendTo = nullptr;
std::int32_t laterId = -1;
void* waitingUser = nullptr;

void PLUGIN_CALL onLater(std::int32_t commandId, void* user, std::uint32_t, std::uint32_t,
                         std::uint32_t)
{
    if (commandId == laterId)
        waitingUser = user;
}

}  // namespace

extern "C" const char* PLUGIN_CALL InitPlugin(HostFunctionResolver resolve)
{
    sendTo = reinterpret_cast<SendToFunction>(resolve("SendTo"));
    const auto registerCommand =
        reinterpret_cast<RegisterCommandFunction>(resolve("RegisterCommand"));
    if (sendTo == nullptr || registerCommand == nullptr)
        return nullptr;
    laterId = registerCommand("later", onLater);
    return laterId == -1 ? nullptr : "probe";
}

extern "C" HookResult PLUGIN_CALL onPublicMessage(void*, const char* message, std::int32_t length)
{
    try {
        if (waitingUser == nullptr)
            return HOOK_TRUE;
        const std::string reply = "<Probe> heard: " + std::string(message, length);
        void* user = waitingUser;
        waitingUser = nullptr;
        sendTo(user, reply.data(), static_cast<std::int32_t>(reply.size()));
    } catch (...) {
    }
    return HOOK_TRUE;
}
