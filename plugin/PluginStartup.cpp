#include "PluginStartup.h"

#include "Exports.h"

#include "module/ProcessState.h"

#include "ProductTexts.h"

namespace {

const char DESCRIPTION[] = HISTORY_DESCRIPTION;

template <typename Function>
Function resolveHostFunction(HostFunctionResolver resolve, const char* name)
{
    return reinterpret_cast<Function>(resolve(name));
}

bool registerWithHost(HostFunctionResolver resolve)
{
    HostBindings& host = processState.hostBindings;
    // All three are asked for before any is checked.
    host.sendTo = resolveHostFunction<SendToFunction>(resolve, "SendTo");
    host.registerCommand = resolveHostFunction<RegisterCommandFunction>(resolve, "RegisterCommand");
    host.registerHelpString =
        resolveHostFunction<RegisterHelpStringFunction>(resolve, "RegisterHelpString");
    if (host.sendTo == nullptr || host.registerCommand == nullptr ||
        host.registerHelpString == nullptr)
        return false;

    host.historyCommandId = host.registerCommand("history", onHistoryCommand);
    if (host.historyCommandId == -1)
        return false;
    // The host answers the two registrations differently: -1 fails the
    // first, 0 fails the second.
    if (host.registerHelpString("EN", HISTORY_ENGLISH_HELP, 0) == -1)
        return false;
    return host.registerHelpString("RO", HISTORY_ROMANIAN_HELP, 0) != 0;
}

}  // namespace

const char* startPlugin(HostFunctionResolver resolve)
{
    // A second copy refuses before it asks the host for anything, and so
    // does a call without a resolver, leaving what an earlier start bound.
    if (processState.alreadyLoaded || resolve == nullptr)
        return nullptr;
    return registerWithHost(resolve) ? DESCRIPTION : nullptr;
}
