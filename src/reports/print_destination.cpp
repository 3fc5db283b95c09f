/*
 * Decides where a printer job goes and what its PDF file is called. PrintEnvironmentOf gathers the
 * platform's printers, default printer and clock, an environment variable and the documents folder
 * into one value. ChoosePrintDestination then decides from that value alone, so a hand-built
 * environment gives the same choice. PdfFilePath builds the file name from the cleaned job kind
 * and the time.
 */
#include "print_destination.h"

#include "platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

namespace {

// Job kinds come from the program, but a file name must hold whatever they say.
QString fileNamePart(const QString& text)
{
    QString part;
    for (const QChar c : text) {
        // Letters and digits of any script are kept and everything else becomes an underscore, so
        // "Goods/Ticket 1" gives "Goods_Ticket_1".
        part += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('_');
    }
    // Every character yields one character, so only an empty job kind reaches this fallback.
    return part.isEmpty() ? QStringLiteral("Job") : part;
}

} // namespace

PrintEnvironment PrintEnvironmentOf(const Platform& platform)
{
    PrintEnvironment environment;
    environment.installedPrinters = platform.printerNames();
    environment.defaultPrinter = platform.defaultPrinterName();
    environment.forcedPdfFolder = qEnvironmentVariable("KELVAMORAN_PDF_DIR");
    environment.documentsFolder =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (environment.documentsFolder.isEmpty()) {
        environment.documentsFolder = QDir::homePath();
    }
    environment.now = platform.currentDateTime();
    return environment;
}

PrintDestination ChoosePrintDestination(int printerIndex, const QString& jobKind,
                                        const PrintEnvironment& environment)
{
    PrintDestination destination;
    destination.documentName = QStringLiteral("Kelvamoran ") + jobKind;
    // A forced folder wins over every printer, and noPrinter stays false, so no message is shown
    // for these files.
    if (!environment.forcedPdfFolder.isEmpty()) {
        destination.pdfPath = PdfFilePath(environment.forcedPdfFolder, jobKind, environment.now);
        return destination;
    }
    const QStringList& printers = environment.installedPrinters;
    // An index out of range, -1 included, falls through to the default printer.
    if (printerIndex >= 0 && printerIndex < printers.size()) {
        destination.printerName = printers.at(printerIndex);
    } else if (!environment.defaultPrinter.isEmpty()) {
        destination.printerName = environment.defaultPrinter;
    } else {
        const QString folder =
            QDir(environment.documentsFolder).absoluteFilePath(QStringLiteral("Kelvamoran"));
        destination.pdfPath = PdfFilePath(folder, jobKind, environment.now);
        destination.noPrinter = true;
    }
    return destination;
}

QString PdfFilePath(const QString& folder, const QString& jobKind, const QDateTime& time)
{
    const QDir dir(folder);
    const QString stem =
        fileNamePart(jobKind) + QLatin1Char('-') + time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dir.absoluteFilePath(stem + QStringLiteral(".pdf"));
    // When stem.pdf exists, stem-2.pdf, stem-3.pdf and so on are tried until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.absoluteFilePath(stem + QLatin1Char('-') + QString::number(n) +
                                    QStringLiteral(".pdf"));
    }
    return path;
}

} // namespace kv
