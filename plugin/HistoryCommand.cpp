#include "HistoryCommand.h"
#include "HostBindings.h"

#include "module/ProcessState.h"

#include "history/HistoryReport.h"

#include <string>

void PLUGIN_CALL onHistoryCommand(std::int32_t commandId, void* user, std::uint32_t,
                                  std::uint32_t, std::uint32_t)
{
    try {
        if (commandId != hostBindings.historyCommandId || hostBindings.sendTo == nullptr)
            return;
        std::string report;
        {
            HistoryLockGuard lock;
            report = buildHistoryReport(historyBuffer);
        }
        hostBindings.sendTo(user, report.c_str(), static_cast<std::int32_t>(report.size()));
    } catch (...) {
        // A reply that cannot be built is not sent; the hub goes on.
    }
}
