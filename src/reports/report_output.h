#pragma once

#include "report_document.h"
#include "report_request.h"

#include <QString>
#include <functional>

namespace kv {

// Writes the report through the output engine to the destination the caller
// chose (OutputToPrinter / OutputToScreen, PrinterIndex). The print font size
// that the client, goods and item reports set for their page headers is put
// back when the job ends, so later jobs print at the configured size. A job
// that an error stops is dropped, not left open, and the error goes on to the caller.
// On the screen, saveCsv and savePdf (when given) offer the report as files.
void WriteReport(const ReportDocument& document, std::function<void()> saveCsv = {},
                 std::function<void()> savePdf = {});

// The report as a CSV file (ReportCsv). Throws kv::Error when the file cannot
// be written under the rule of ReportFile; an existing file is replaced only
// as a whole.
void SaveReportCsv(const ReportDocument& document, const QString& path);
// The report as the printer would get it, written to a PDF file under the same rule.
void SaveReportPdf(const ReportDocument& document, const QString& path);

// The CSV text of the report: one header line, then one record per detail or
// total row; UTF-8, fields quoted as RFC 4180 asks. Figures are plain numbers;
// a text that a spreadsheet would take for a formula (it begins with "=", "+",
// "-", "@", a tab or a carriage return) gets a leading apostrophe.
QByteArray ReportCsv(const ReportDocument& document);

// "<kind>-report-yyyymmdd-yyyymmdd.<extension>"
QString ProposedReportFileName(const ReportRequest& request, const QString& extension);

} // namespace kv
