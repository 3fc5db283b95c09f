#include "report_output.h"

#include "config/settings.h"
#include "core/errors.h"
#include "output_engine.h"
#include "platform.h"
#include "printer_canvas.h"
#include "report_file.h"
#include "report_form.h"
#include "report_values.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace kv {

namespace {

// Puts the destination flags and print font size back as they were, however
// the job ends.
class OutputStateGuard
{
public:
    OutputStateGuard()
        : m_toPrinter(OutputToPrinter), m_toScreen(OutputToScreen),
          m_fontSize(Settings.PrinterFontsize)
    {}
    ~OutputStateGuard()
    {
        OutputToPrinter = m_toPrinter;
        OutputToScreen = m_toScreen;
        Settings.PrinterFontsize = m_fontSize;
    }
    OutputStateGuard(const OutputStateGuard&) = delete;
    OutputStateGuard& operator=(const OutputStateGuard&) = delete;

private:
    bool m_toPrinter;
    bool m_toScreen;
    int m_fontSize;
};

// The report window of this job offers to save the report.
class SavingScreen final : public ForwardingPlatform
{
public:
    SavingScreen(Platform& inner, std::function<void()> saveCsv, std::function<void()> savePdf)
        : ForwardingPlatform(inner), m_saveCsv(std::move(saveCsv)), m_savePdf(std::move(savePdf))
    {}

    std::unique_ptr<ReportScreen> openScreen() override
    {
        std::unique_ptr<ReportScreen> screen = inner().openScreen();
        if (auto* form = dynamic_cast<TfmReportForm*>(screen.get())) {
            form->setSaveActions(m_saveCsv, m_savePdf);
        }
        return screen;
    }

private:
    std::function<void()> m_saveCsv;
    std::function<void()> m_savePdf;
};

// This job's printer is a PDF file at a fixed path, on the platform's PDF paper.
class PdfFilePrinter final : public ForwardingPlatform
{
public:
    PdfFilePrinter(Platform& inner, QString path)
        : ForwardingPlatform(inner), m_path(std::move(path))
    {}

    std::unique_ptr<PageCanvas> openPrinter(int, const QString& jobKind) override
    {
        PrintDestination destination;
        destination.documentName = jobKind;
        destination.pdfPath = m_path;
        return std::make_unique<PrinterCanvas>(destination, pdfPageSetup());
    }

private:
    QString m_path;
};

void writeRows(const ReportDocument& document)
{
    for (const ReportRow& row : document.rows) {
        if (row.kind == ReportRow::Kind::Line) {
            OutputLine(row.text);
            continue;
        }
        const int count = std::min<int>({static_cast<int>(row.texts.size()),
                                         static_cast<int>(row.positions.size()), MaxColumns});
        for (int k = 0; k < count; ++k) {
            ColumnTexts[static_cast<std::size_t>(k)] = row.texts[k];
            ColumnPositions[static_cast<std::size_t>(k)] =
                row.positions[static_cast<std::size_t>(k)];
        }
        OutputColumns(ColumnTexts, ColumnPositions, count);
    }
}

// A figure as the reports write it: digits with an optional minus and decimals.
// Checked by hand: a detailed CSV of a million tickets asks it twice a row.
bool plainNumber(QStringView text)
{
    if (text.startsWith(u'-')) {
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView decimals = point < 0 ? QStringView() : text.mid(point + 1);
    const auto digits = [](QStringView part) {
        return !part.isEmpty() && std::all_of(part.begin(), part.end(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    return digits(whole) && (point < 0 || digits(decimals));
}

// A spreadsheet takes a cell that begins with one of these for a formula; the
// leading apostrophe makes it show the text as it is.
QString asText(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text
                                                                   : text;
}

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

QByteArray csvRecord(const QStringList& fields, const QList<int>& numberColumns)
{
    QByteArray record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            record += ',';
        }
        const bool figure = numberColumns.contains(static_cast<int>(i)) && plainNumber(fields[i]);
        record += csvField(figure ? fields[i] : asText(fields[i]));
    }
    return record + "\r\n";
}

} // namespace

void WriteReport(const ReportDocument& document, std::function<void()> saveCsv,
                 std::function<void()> savePdf)
{
    const OutputStateGuard guard;
    const bool offerSaving = saveCsv || savePdf;
    SavingScreen saving(CurrentPlatform(), std::move(saveCsv), std::move(savePdf));
    std::optional<InstalledPlatform> installed;
    if (offerSaving) {
        installed.emplace(saving);
    }
    try {
        OutputBegin(QStringLiteral("P"));
        // Only this job's page headers are at 12 points; the body keeps the size
        // the job began with, and the guard puts the setting back.
        // A screen job has no page headers; leaving the setting alone there keeps
        // a PDF saved from the report window at the sizes the printer would use.
        if (document.twelvePointHeaders && OutputToPrinter) {
            Settings.PrinterFontsize = 12;
        }
        writeRows(document);
        OutputEnd();
    } catch (...) {
        OutputAbandon();
        throw;
    }
}

QByteArray ReportCsv(const ReportDocument& document)
{
    QByteArray csv = csvRecord(document.csvHeader, {});
    for (const ReportRow& row : document.rows) {
        if (!row.csv.isEmpty()) {
            csv += csvRecord(row.csv, document.csvNumberColumns);
        }
    }
    return csv;
}

void SaveReportCsv(const ReportDocument& document, const QString& path)
{
    const ReportFile target(path);
    QByteArray csv = ReportCsv(document);
    QBuffer source(&csv);
    source.open(QIODevice::ReadOnly);
    target.write(source);
}

void SaveReportPdf(const ReportDocument& document, const QString& path)
{
    // Checked first, so that a report that cannot be saved is not drawn.
    const ReportFile target(path);
    if (const QString reason = target.problem(); !reason.isEmpty()) {
        throw Error(target.failure(reason));
    }
    // Drawn into a private folder, then saved under the same rule as a CSV
    // file: a failed job never leaves half a file in place of an existing one.
    const QTemporaryDir drawing;
    if (!drawing.isValid()) {
        throw Error(target.failure(drawing.errorString()));
    }
    const QString partial = drawing.filePath(QStringLiteral("report.pdf"));
    {
        const OutputStateGuard guard;
        PdfFilePrinter printer(CurrentPlatform(), partial);
        const InstalledPlatform installed(printer);
        OutputToPrinter = true;
        OutputToScreen = false;
        WriteReport(document);
    }
    QFile drawn(partial);
    if (!drawn.open(QIODevice::ReadOnly)) {
        throw Error(target.failure(drawn.errorString()));
    }
    target.write(drawn);
}

QString ProposedReportFileName(const ReportRequest& request, const QString& extension)
{
    return QStringLiteral("%1-report-%2-%3.%4")
        .arg(ReportKindWord(request.kind), StoredDate(request.from), StoredDate(request.to),
             extension);
}

} // namespace kv
