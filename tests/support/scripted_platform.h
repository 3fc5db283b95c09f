#pragma once

#include "reports/platform.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kvtest {

// The platform every test runs on, a fresh one per test: records every
// message, question and choice and answers from a prepared script; the clock,
// the printer list and the devices are the test's to set.
class ScriptedPlatform final : public kv::Platform
{
public:
    struct Record
    {
        QString kind; // "message", "question", "confirm", "error"
        QString text;
        QString mode;
    };
    struct FileChoice
    {
        bool save = false;
        kv::FileQuestion question;
    };
    struct PrinterJob
    {
        int printerIndex = -2;
        QString jobKind;
    };

    void showMessage(const QString& message) override;
    bool askQuestion(const QString& message, const QString& mode) override;
    bool confirm(const QString& message) override;
    void showError(const QString& message) override;
    QString chooseFileToOpen(const kv::FileQuestion& question) override;
    QString chooseFileToSave(const kv::FileQuestion& question) override;
    std::optional<QColor> chooseColor(const QString& dialogName) override;
    QDateTime currentDateTime() const override;
    QStringList printerNames() const override { return printers; }
    QString defaultPrinterName() const override { return defaultPrinter; }
    kv::PdfPageSetup pdfPageSetup() const override { return pdfPage; }
    std::unique_ptr<kv::PageCanvas> openPrinter(int printerIndex, const QString& jobKind) override;
    std::unique_ptr<kv::ReportScreen> openScreen() override;

    // Answers, each used once in order. A question with none left gets No,
    // a file or colour choice with none left is given up.
    void queueAnswer(bool answer) { m_answers.push_back(answer); }
    void queueFile(const QString& path) { m_files.push_back(path); }
    void queueColor(const QColor& color) { m_colors.push_back(color); }

    const std::vector<Record>& records() const { return m_records; }
    QStringList texts() const;
    QStringList textsOf(const QString& kind) const;
    const std::vector<FileChoice>& fileChoices() const { return m_fileChoices; }
    const QStringList& colorChoices() const { return m_colorChoices; }
    // Every printer job opened, the ones a device below handled too.
    const std::vector<PrinterJob>& printerJobs() const { return m_printerJobs; }

    // The clock's time; the system's while it is not valid.
    QDateTime now;
    QStringList printers;
    QString defaultPrinter;
    kv::PdfPageSetup pdfPage = kv::DefaultPdfPageSetup();
    // Empty: a real printer job (a PDF file when there is no printer to use).
    std::function<std::unique_ptr<kv::PageCanvas>(int printerIndex, const QString& jobKind)>
        printerDevice;
    // Empty: the real report window.
    std::function<std::unique_ptr<kv::ReportScreen>()> screenDevice;

private:
    bool nextAnswer();
    QString nextFile();

    std::deque<bool> m_answers;
    std::deque<QString> m_files;
    std::deque<QColor> m_colors;
    std::vector<Record> m_records;
    std::vector<FileChoice> m_fileChoices;
    QStringList m_colorChoices;
    std::vector<PrinterJob> m_printerJobs;
};

// A fresh ScriptedPlatform installed over the test's own for the lifetime of
// the object, for a part of a test that wants one to itself.
class ScopedPlatform
{
public:
    ScopedPlatform() = default;
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    ScriptedPlatform& operator*() const { return *m_platform; }
    ScriptedPlatform* operator->() const { return m_platform.get(); }

private:
    std::unique_ptr<ScriptedPlatform> m_platform = std::make_unique<ScriptedPlatform>();
    kv::InstalledPlatform m_installed{*m_platform};
};

// The platform installed for the running test.
ScriptedPlatform& TestPlatform();

// Gives every test of the run a fresh ScriptedPlatform and a fresh ProgramState,
// made before the test's fixture and gone after it.
void UseScriptedPlatformPerTest();

} // namespace kvtest
