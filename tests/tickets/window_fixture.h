#pragma once

// The ticket window against a real database, with the scale simulator on a
// pseudo-terminal feeding the program's scale poll, and tickets printed to
// PDF files in a folder of the test's own.

#include "scale/scale_input.h"
#include "support/modal_watch.h"
#include "support/pdf_text.h"
#include "support/settings_file.h"
#include "ticket_fixture.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;

namespace kv {
class TfmTicket;
}

namespace kvtest {

// The scale simulator, steered through its standard input.
class ScaleSimulator
{
public:
    ScaleSimulator(const QString& model, const QString& weight);
    ~ScaleSimulator();
    QString device();
    void setWeight(const QString& weight);

private:
    QProcess m_process;
    QString m_device;
};

class TicketWindowFixture : public TicketFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator and the program's scale poll on it.
    void startScale(const QString& weight);
    // Seeds the trucks, clients and products the tests weigh with.
    void seedRegisters();

    // Processes events until done() holds or the time is up.
    static bool waitUntil(const std::function<bool()>& done, int milliseconds = 6000);
    // Runs action on the next modal window of type T once it is shown; the
    // watch ends with the test.
    template <typename T> void onModal(std::function<void(T&)> action)
    {
        m_watches.push_back(WhenModal<T>(std::move(action)));
    }

    // Shows the window and waits until it is active.
    void showAndActivate(kv::TfmTicket& window);

    // Types the registration and presses Enter; chooses the entry of the
    // ticket selection window that starts with choice (none: no window expected).
    void lookUp(kv::TfmTicket& window, const QString& rego, const QString& choice);

    static QLineEdit& box(QWidget& window, const char* name);
    static QComboBox& combo(QWidget& window, const char* name);
    static QString text(QWidget& window, const char* name);

    // PDF files printed so far, oldest first.
    QStringList pdfFiles() const;
    QString pdfPath(const QString& file) const { return m_pdfDir.filePath(file); }
    // The text of the first PDF file printed since the files before; empty when none was.
    QString printedSince(const QStringList& before) const;

    SettingsFile m_settingsFile;
    QTemporaryDir m_pdfDir;
    QTemporaryDir m_start;
    std::unique_ptr<ScaleSimulator> m_simulator;
    std::unique_ptr<kv::ScaleInput> m_scale;
    std::vector<std::unique_ptr<ModalWatch>> m_watches;
    QByteArray m_savedPdfDir;
};

} // namespace kvtest
