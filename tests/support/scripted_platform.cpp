/*
 * Gives the tests a kv::Platform that prompts no one. Each prompt method appends a Record,
 * FileChoice or dialog name to the platform's logs, then takes its reply from the front of a queue
 * the test filled. Once that queue runs dry the reply is No, an empty path or no colour. Printer
 * and screen requests go to the test's device functions when they are set, else to a real printer
 * canvas and report form. A file-local holder bundles a ProgramState, a platform and its
 * installation; a gtest listener replaces the holder at each test start and drops it at each test
 * end, and TestPlatform hands out the current one.
 */
#include "scripted_platform.h"

#include "reports/print_destination.h"
#include "reports/printer_canvas.h"
#include "reports/program_state.h"
#include "reports/report_form.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kvtest {

void ScriptedPlatform::showMessage(const QString& message)
{
    m_records.push_back({QStringLiteral("message"), message, QStringLiteral("  ")});
}

// The question is logged before the answer is taken, so records() shows it even when no answer was
// queued and the reply is No.
bool ScriptedPlatform::askQuestion(const QString& message, const QString& mode)
{
    m_records.push_back({QStringLiteral("question"), message, mode});
    return nextAnswer();
}

bool ScriptedPlatform::confirm(const QString& message)
{
    m_records.push_back({QStringLiteral("confirm"), message, {}});
    return nextAnswer();
}

void ScriptedPlatform::showError(const QString& message)
{
    m_records.push_back({QStringLiteral("error"), message, {}});
}

// Open and save draw from the one file queue, so a test queues paths in the order the dialogs come
// up, whatever their kind.
QString ScriptedPlatform::chooseFileToOpen(const kv::FileQuestion& question)
{
    m_fileChoices.push_back({false, question});
    return nextFile();
}

QString ScriptedPlatform::chooseFileToSave(const kv::FileQuestion& question)
{
    m_fileChoices.push_back({true, question});
    return nextFile();
}

// The dialog name is logged whether or not a colour is queued; an empty queue yields nullopt.
std::optional<QColor> ScriptedPlatform::chooseColor(const QString& dialogName)
{
    m_colorChoices << dialogName;
    if (m_colors.empty()) {
        return std::nullopt;
    }
    const QColor color = m_colors.front();
    m_colors.pop_front();
    return color;
}

// A default-built now is invalid, so a test that never sets the clock gets the system time.
QDateTime ScriptedPlatform::currentDateTime() const
{
    return now.isValid() ? now : QDateTime::currentDateTime();
}

std::unique_ptr<kv::PageCanvas> ScriptedPlatform::openPrinter(int printerIndex,
                                                              const QString& jobKind)
{
    // The job is logged before either branch, so printerJobs() also lists jobs a printerDevice
    // took.
    m_printerJobs.push_back({printerIndex, jobKind});
    if (printerDevice) {
        return printerDevice(printerIndex, jobKind);
    }
    // Without a device, the destination comes from the index, the job kind and the print
    // environment read off this platform, and the pages go to a real printer canvas with pdfPage.
    return std::make_unique<kv::PrinterCanvas>(
        kv::ChoosePrintDestination(printerIndex, jobKind, kv::PrintEnvironmentOf(*this)), pdfPage);
}

std::unique_ptr<kv::ReportScreen> ScriptedPlatform::openScreen()
{
    if (screenDevice) {
        return screenDevice();
    }
    return std::make_unique<kv::TfmReportForm>();
}

// Shared by askQuestion and confirm, so both kinds of prompt consume one queue in call order.
bool ScriptedPlatform::nextAnswer()
{
    if (m_answers.empty()) {
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString ScriptedPlatform::nextFile()
{
    if (m_files.empty()) {
        return {};
    }
    QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QStringList ScriptedPlatform::texts() const
{
    QStringList all;
    for (const Record& record : m_records) {
        all << record.text;
    }
    return all;
}

QStringList ScriptedPlatform::textsOf(const QString& kind) const
{
    QStringList matching;
    for (const Record& record : m_records) {
        if (record.kind == kind) {
            matching << record.text;
        }
    }
    return matching;
}

namespace {

// Members are destroyed in reverse order, so installed is torn down before the platform it was
// given, and the state outlives both.
struct PerTest
{
    kv::ProgramState state;
    ScriptedPlatform platform;
    kv::InstalledPlatform installed{platform};
};

// A function-local static is built on first use, so TestPlatform works even when a fixture calls
// it during static set-up.
std::unique_ptr<PerTest>& current()
{
    static std::unique_ptr<PerTest> perTest;
    return perTest;
}

class PlatformPerTest final : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The old one goes first: it puts back what was installed before it.
        current().reset();
        current() = std::make_unique<PerTest>();
    }
    // Dropping the holder here means a call outside any test afterwards builds a new one rather
    // than reusing the last test's.
    void OnTestEnd(const ::testing::TestInfo&) override { current().reset(); }
};

} // namespace

ScriptedPlatform& TestPlatform()
{
    if (!current()) {
        // Outside a test (a fixture's static set-up): one for the rest of the run.
        current() = std::make_unique<PerTest>();
    }
    return current()->platform;
}

void UseScriptedPlatformPerTest()
{
    // The listener list owns what it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformPerTest);
}

} // namespace kvtest
