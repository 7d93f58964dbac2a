/*
 * Sizes and fills the string through one open view, so both steps see the same records.
 */
#include "ReportText.h"

#include "history/HistoryReport.h"

std::string reportText(HistoryBuffer& buffer)
{
    HistoryView view;
    openView(buffer, view);
    std::string report(historyReportSize(view), '\0');
    writeHistoryReport(view, &report[0], report.size());
    closeView(buffer, view);
    return report;
}
