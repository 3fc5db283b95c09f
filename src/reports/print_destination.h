#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

// What the machine offers a printer job.
struct PrintEnvironment
{
    QStringList installedPrinters; // in index order
    QString defaultPrinter;        // empty when the system has none
    QString forcedPdfFolder;       // every job goes to PDF files here when set
    QString documentsFolder;       // the user's documents folder
    QDateTime now;
};

class Platform;

// The platform's printers and clock, $KELVAMORAN_PDF_DIR and the documents folder.
PrintEnvironment PrintEnvironmentOf(const Platform& platform);

// Where one printer job goes: a printer, or a PDF file.
struct PrintDestination
{
    QString printerName;  // empty for a PDF file
    QString documentName; // the job's name in the printer queue
    QString pdfPath;
    // A PDF file because there is no printer to use; the operator is told where it went.
    bool noPrinter = false;

    bool isPdf() const { return printerName.isEmpty(); }
};

// The printer at printerIndex, else the system's default printer. Without
// either, a new PDF file in <documents>/Kelvamoran; with a forced PDF folder,
// a new PDF file there. Files are named by job kind and time.
PrintDestination ChoosePrintDestination(int printerIndex, const QString& jobKind,
                                        const PrintEnvironment& environment);

// "<kind>-yyyyMMdd-hhmmss.pdf" in folder, with "-2", "-3"... when the name is taken.
QString PdfFilePath(const QString& folder, const QString& jobKind, const QDateTime& time);

} // namespace kv
