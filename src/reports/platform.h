#pragma once

#include "core/timing.h"
#include "page_canvas.h"
#include "printer_canvas.h" // PdfPageSetup
#include "report_screen.h"
#include "ui/presenter.h"

#include <QStringList>
#include <memory>

namespace kv {

// Everything the program asks of the machine and the operator: messages,
// questions and choices (Presenter), the time (Clock), the printers and the
// devices jobs go to. The program installs the real one at start; tests
// install one that records and answers from a script. Layers below this one
// see only the Presenter and Clock parts.
class Platform : public Presenter, public Clock
{
public:
    // Installed printers in index order.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when it has none.
    virtual QString defaultPrinterName() const = 0;
    // Paper and resolution of jobs written as PDF files.
    virtual PdfPageSetup pdfPageSetup() const = 0;
    // A printer job. printerIndex: into printerNames(), -1 for the default
    // printer; jobKind names the job in a PDF file name ("Report", "Ticket", ...).
    virtual std::unique_ptr<PageCanvas> openPrinter(int printerIndex, const QString& jobKind) = 0;
    // The on-screen report window of a screen job.
    virtual std::unique_ptr<ReportScreen> openScreen() = 0;
};

// The installed platform; the desktop one while none is installed.
Platform& CurrentPlatform();

// Installs a platform for its own lifetime and puts the one before it back after.
class InstalledPlatform
{
public:
    explicit InstalledPlatform(Platform& platform);
    ~InstalledPlatform();
    InstalledPlatform(const InstalledPlatform&) = delete;
    InstalledPlatform& operator=(const InstalledPlatform&) = delete;

private:
    Platform* m_previous;
};

// Hands every call to another platform; subclasses replace what they change.
class ForwardingPlatform : public Platform
{
public:
    explicit ForwardingPlatform(Platform& inner) : m_inner(inner) {}

    void showMessage(const QString& message) override { m_inner.showMessage(message); }
    bool askQuestion(const QString& message, const QString& mode) override
    {
        return m_inner.askQuestion(message, mode);
    }
    bool confirm(const QString& message) override { return m_inner.confirm(message); }
    void showError(const QString& message) override { m_inner.showError(message); }
    QString chooseFileToOpen(const FileQuestion& question) override
    {
        return m_inner.chooseFileToOpen(question);
    }
    QString chooseFileToSave(const FileQuestion& question) override
    {
        return m_inner.chooseFileToSave(question);
    }
    std::optional<QColor> chooseColor(const QString& dialogName) override
    {
        return m_inner.chooseColor(dialogName);
    }
    QDateTime currentDateTime() const override { return m_inner.currentDateTime(); }
    QStringList printerNames() const override { return m_inner.printerNames(); }
    QString defaultPrinterName() const override { return m_inner.defaultPrinterName(); }
    PdfPageSetup pdfPageSetup() const override { return m_inner.pdfPageSetup(); }
    std::unique_ptr<PageCanvas> openPrinter(int printerIndex, const QString& jobKind) override
    {
        return m_inner.openPrinter(printerIndex, jobKind);
    }
    std::unique_ptr<ReportScreen> openScreen() override { return m_inner.openScreen(); }

protected:
    Platform& inner() const { return m_inner; }

private:
    Platform& m_inner;
};

} // namespace kv
