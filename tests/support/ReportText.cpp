/*
 * Returns the history report as a string, sized by historyReportSize before the writer fills it in
 * place.
 */
#include "ReportText.h"

#include "history/HistoryReport.h"

std::string reportText(const HistoryBuffer& buffer)
{
    std::string report(historyReportSize(buffer), '\0');
    writeHistoryReport(buffer, &report[0], report.size());
    return report;
}
