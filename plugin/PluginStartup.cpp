#include "PluginStartup.h"
#include "HistoryCommand.h"
#include "HostBindings.h"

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
    // All three are asked for before any is checked.
    hostFunctions.sendTo = resolveHostFunction<SendToFunction>(resolve, "SendTo");
    hostFunctions.registerCommand =
        resolveHostFunction<RegisterCommandFunction>(resolve, "RegisterCommand");
    hostFunctions.registerHelpString =
        resolveHostFunction<RegisterHelpStringFunction>(resolve, "RegisterHelpString");
    if (hostFunctions.sendTo == nullptr || hostFunctions.registerCommand == nullptr ||
        hostFunctions.registerHelpString == nullptr)
        return false;

    historyCommandId = hostFunctions.registerCommand("history", onHistoryCommand);
    if (historyCommandId == -1)
        return false;
    // The host answers the two registrations differently: -1 fails the
    // first, 0 fails the second.
    if (hostFunctions.registerHelpString("EN", HISTORY_ENGLISH_HELP, 0) == -1)
        return false;
    return hostFunctions.registerHelpString("RO", HISTORY_ROMANIAN_HELP, 0) != 0;
}

}  // namespace

const char* startPlugin(HostFunctionResolver resolve)
{
    // A second copy refuses before it asks the host for anything, and so
    // does a call without a resolver, leaving what an earlier start bound.
    if (alreadyLoaded || resolve == nullptr)
        return nullptr;
    return registerWithHost(resolve) ? DESCRIPTION : nullptr;
}
