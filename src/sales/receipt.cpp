/*
 * Prints one tax invoice by setting the output engine's globals (destination, printer, job kind,
 * column positions) and then emitting lines between OutputBegin and OutputEnd. PrintReceipt wraps
 * the job so that on any exception the page-number and job-kind globals are put back to their
 * report values before the exception is rethrown. The job loads the logo before it touches any
 * global, so a bad picture fails before output begins.
 */
#include "receipt.h"

#include "config/settings.h"
#include "core/errors.h"
#include "core/rounding.h"
#include "core/timing.h"
#include "reports/output_engine.h"

#include <QImage>
#include <QLocale>

namespace kv {

namespace {

constexpr int LogoTop = 10;

// Overwrites the first three entries of the shared ColumnTexts; ColumnPositions must be set before
// the first call, as printReceiptJob does.
void printColumns(const QString& left, const QString& label, const QString& amount)
{
    ColumnTexts[0] = left;
    ColumnTexts[1] = label;
    ColumnTexts[2] = amount;
    OutputColumns(ColumnTexts, ColumnPositions, 3);
}

// Skips empty entries, so unused header or footer lines print no blank lines.
void printNonEmpty(const auto& lines)
{
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            OutputLine(line);
        }
    }
}

// Declared here so that PrintReceipt can come before the job's body.
void printReceiptJob(const Receipt& receipt, const SettingsRecord& settings);

} // namespace

void PrintReceipt(const Receipt& receipt, const SettingsRecord& settings)
{
    try {
        printReceiptJob(receipt, settings);
    } catch (...) {
        // A failed job must not leave its options on the next report.
        SuppressPageNumbers = false;
        OutputJobKind = QStringLiteral("Report");
        throw;
    }
}

namespace {

void printReceiptJob(const Receipt& receipt, const SettingsRecord& settings)
{
    // Stays a null image when no logo is set, so the picture step below is skipped.
    QImage logo;
    if (!settings.logo.isEmpty()) {
        // Loaded before the job starts, so a missing picture leaves no half-made receipt.
        if (!logo.load(settings.logo)) {
            throw Error(
                QStringLiteral("The receipt logo \"%1\" could not be loaded.").arg(settings.logo));
        }
        logo = logo.convertToFormat(QImage::Format_Mono);
    }

    // These globals are still set after a successful job; only page numbers and job kind are
    // reset, and only on failure.
    SuppressPageNumbers = true;
    OutputToPrinter = true;
    OutputToScreen = false;
    PrinterIndex = PrinterIndexOf(settings.ReceiptPrinterName);
    OutputJobKind = QStringLiteral("Receipt");
    OutputBegin(QStringLiteral("P"));
    if (!logo.isNull()) {
        OutputPicture(RoundHalfEven(settings.LogoLeftOffset), LogoTop, logo);
        // The text starts under the picture: a logo 60 high makes OutputY 70.
        OutputY = logo.height() + LogoTop;
    }
    OutputStyledLine(settings.ReceiptPrinterFont, settings.RecieptFontSize, QString());
    if (!settings.CustomerName.isEmpty()) {
        OutputLine(settings.CustomerName);
    }
    printNonEmpty(settings.HeaderLine);

    const QDateTime now = Clock::now();
    OutputLine(QString());
    // The date in the system locale's short form, then the time in 12-hour form with AM or PM.
    OutputLine(QLocale::system().toString(now.date(), QLocale::ShortFormat) +
               now.time().toString(QStringLiteral(" hh:mm:ss AP")));
    OutputLine(QString());
    OutputLine(QStringLiteral("TAX INVOICE"));
    OutputLine(QString());

    ColumnPositions[0] = 0;
    // The offsets scale with ReceiptHorizontalScale and round half to even: a scale of 1.5 gives
    // -31.5, which becomes -32, and -42.
    ColumnPositions[1] = RoundHalfEven(-21 * settings.ReceiptHorizontalScale);
    ColumnPositions[2] = RoundHalfEven(-28 * settings.ReceiptHorizontalScale);
    printColumns(QStringLiteral("Item Name - Price Type"), QString(), QStringLiteral("Price"));
    for (const ReceiptLine& line : receipt.lines) {
        printColumns(line.item + QStringLiteral(" - ") + line.priceType, QString(), line.price);
    }
    OutputLine(QString());

    printColumns(QString(), QStringLiteral("Tax"), receipt.tax);
    printColumns(QString(), QStringLiteral("Total"), receipt.total);
    // Tendered and Change print together, decided by the tendered text alone; the change text is
    // not checked.
    if (!receipt.tendered.isEmpty()) {
        printColumns(QString(), QStringLiteral("Tendered"), receipt.tendered);
        printColumns(QString(), QStringLiteral("Change"), receipt.change);
    }
    // The payment type goes in the amount column with no label.
    printColumns(QString(), QString(), receipt.paymentType);

    OutputLine(QString());
    OutputLine(QStringLiteral("Receipt No: ") + receipt.receiptNo);
    OutputLine(QString());
    printNonEmpty(settings.FooterLine);
    for (int i = 0; i < 10; ++i) {
        OutputLine(QStringLiteral(" "));
    }
    OutputEnd();
}

} // namespace

} // namespace kv
