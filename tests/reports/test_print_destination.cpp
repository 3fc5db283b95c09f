/*
 * Checks how a print job's target is chosen. An index picks a printer from the installed list. An
 * index of -1 or one past the list gives the default printer. With no printers, or with printers
 * but no default, the job becomes a time-stamped PDF in the application's subfolder of documents.
 * A forced folder always gives a PDF there. PDF names are the kind and the time, with -2, -3 and
 * so on added while a file of that name already exists.
 */
#include "reports/print_destination.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// A fixed moment, so every expected file name carries one known stamp: date then time of day, each
// as plain digits.
const QDateTime When(QDate(2025, 3, 7), QTime(14, 5, 9));

// Fields in the order the environment takes them: installed printers, default printer, forced PDF
// folder, documents folder, then the fixed moment.
PrintEnvironment environment(QStringList printers, QString defaultPrinter, QString forced,
                             QString documents)
{
    return {std::move(printers), std::move(defaultPrinter), std::move(forced), std::move(documents),
            When};
}

} // namespace

TEST(ChoosePrintDestination, PrinterByIndexElseDefaultElsePdf)
{
    const QTemporaryDir docs;
    const QString noPrinterFile = docs.path() + "/Kelvamoran/Report-20250307-140509.pdf";
    const QStringList two{QStringLiteral("Office"), QStringLiteral("Docket")};
    const struct
    {
        const char* name;
        PrintEnvironment env;
        int index;
        QString printer;
        QString pdf;
        bool noPrinter;
    } cases[] = {
        {"by index", environment(two, "Office", {}, docs.path()), 1, "Docket", {}, false},
        {"-1 is the default", environment(two, "Office", {}, docs.path()), -1, "Office", {}, false},
        {"past the list", environment(two, "Docket", {}, docs.path()), 2, "Docket", {}, false},
        {"none installed", environment({}, {}, {}, docs.path()), -1, {}, noPrinterFile, true},
        {"index without printers",
         environment({}, {}, {}, docs.path()),
         0,
         {},
         noPrinterFile,
         true},
        {"no default", environment(two, {}, {}, docs.path()), -1, {}, noPrinterFile, true},
        {"forced folder",
         environment(two, "Office", docs.path() + "/filed", docs.path()),
         0,
         {},
         docs.path() + "/filed/Report-20250307-140509.pdf",
         false},
    };
    // Each case prints its name on failure, since all cases share one loop.
    for (const auto& c : cases) {
        const PrintDestination d = ChoosePrintDestination(c.index, QStringLiteral("Report"), c.env);
        EXPECT_EQ(d.printerName, c.printer) << c.name;
        // Paths are compared after cleanPath, so doubled separators or dots left over from joining
        // them do not matter.
        EXPECT_EQ(QDir::cleanPath(d.pdfPath), QDir::cleanPath(c.pdf)) << c.name;
        EXPECT_EQ(d.noPrinter, c.noPrinter) << c.name;
        // isPdf must be true exactly when a PDF path is expected. The forced-folder case shows
        // that this holds even with printers present and noPrinter false.
        EXPECT_EQ(d.isPdf(), !c.pdf.isEmpty()) << c.name;
        // The document name does not depend on printers, index or folder.
        EXPECT_EQ(d.documentName, "Kelvamoran Report") << c.name;
    }
}

TEST(PdfFilePath, NamesByKindAndTimeWithoutOverwriting)
{
    const QTemporaryDir dir;
    const QString first = PdfFilePath(dir.path(), QStringLiteral("Receipt"), When);
    EXPECT_EQ(QFileInfo(first).fileName(), "Receipt-20250307-140509.pdf");
    // Opening the file for writing creates it empty, so the next call must step past its name to
    // -2 and then to -3.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = PdfFilePath(dir.path(), QStringLiteral("Receipt"), When);
    EXPECT_EQ(QFileInfo(second).fileName(), "Receipt-20250307-140509-2.pdf");
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(PdfFilePath(dir.path(), QStringLiteral("Receipt"), When)).fileName(),
              "Receipt-20250307-140509-3.pdf");
    // A kind that is no file name cannot leave the folder.
    EXPECT_EQ(QFileInfo(PdfFilePath(dir.path(), QStringLiteral("../x y"), When)).fileName(),
              "___x_y-20250307-140509.pdf");
    // An empty kind is named Job.
    EXPECT_EQ(QFileInfo(PdfFilePath(dir.path(), QString(), When)).fileName(),
              "Job-20250307-140509.pdf");
}
