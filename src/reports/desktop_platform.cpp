/*
 * Puts the Platform interface onto the desktop. Operator dialogs go to the WindowPresenter member,
 * while the clock and the printer list come from Qt. Print canvases and report screens are made
 * new on each call and handed to the caller through unique_ptr.
 */
#include "desktop_platform.h"

#include "print_destination.h"
#include "report_form.h"

#include <QPrinterInfo>

namespace kv {

void DesktopPlatform::showMessage(const QString& message)
{
    m_windows.showMessage(message);
}

bool DesktopPlatform::askQuestion(const QString& message, const QString& mode)
{
    return m_windows.askQuestion(message, mode);
}

bool DesktopPlatform::confirm(const QString& message)
{
    return m_windows.confirm(message);
}

void DesktopPlatform::showError(const QString& message)
{
    m_windows.showError(message);
}

QString DesktopPlatform::chooseFileToOpen(const FileQuestion& question)
{
    return m_windows.chooseFileToOpen(question);
}

QString DesktopPlatform::chooseFileToSave(const FileQuestion& question)
{
    return m_windows.chooseFileToSave(question);
}

std::optional<QColor> DesktopPlatform::chooseColor(const QString& dialogName)
{
    return m_windows.chooseColor(dialogName);
}

QDateTime DesktopPlatform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

QStringList DesktopPlatform::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString DesktopPlatform::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

PdfPageSetup DesktopPlatform::pdfPageSetup() const
{
    return DefaultPdfPageSetup();
}

// The destination comes from the printer index and job kind with this platform's own print
// environment, and the canvas gets the platform's PDF page setup.
std::unique_ptr<PageCanvas> DesktopPlatform::openPrinter(int printerIndex, const QString& jobKind)
{
    return std::make_unique<PrinterCanvas>(
        ChoosePrintDestination(printerIndex, jobKind, PrintEnvironmentOf(*this)), pdfPageSetup());
}

std::unique_ptr<ReportScreen> DesktopPlatform::openScreen()
{
    return std::make_unique<TfmReportForm>();
}

} // namespace kv
