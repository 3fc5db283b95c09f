#pragma once

#include "platform.h"
#include "ui/window_presenter.h"

namespace kv {

// The real machine: modal windows for the operator, the system clock, the
// installed printers (PDF files when there are none) and the report window.
class DesktopPlatform : public Platform
{
public:
    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;
    QString chooseFileToOpen(const FileQuestion& question) override;
    QString chooseFileToSave(const FileQuestion& question) override;
    std::optional<QColor> chooseColor(const QString& dialogName) override;
    QDateTime currentDateTime() const override;
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    PdfPageSetup pdfPageSetup() const override;
    std::unique_ptr<PageCanvas> openPrinter(int printerIndex, const QString& jobKind) override;
    std::unique_ptr<ReportScreen> openScreen() override;

private:
    WindowPresenter m_windows;
};

} // namespace kv
