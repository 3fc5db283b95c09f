/*
 * Runs the ticket window fixture: a scale simulator child process steered over its standard input,
 * and per-test setup that sends PDF output to a temporary folder, fixes the page size and sets the
 * program-wide settings the ticket window reads. startScale links the simulator's device to the
 * settings file, the settings and the program's scale input, then waits for the first weight to
 * arrive. TearDown undoes this: it clears the modal watches, unhooks and destroys the scale input,
 * stops the simulator and then restores the PDF folder variable. The other helpers find named
 * controls, drive the registration lookup and read the text of newly printed PDFs.
 */
#include "window_fixture.h"

#include "config/settings.h"
#include "core/shared_state.h"
#include "reports/printer_canvas.h"
#include "support/scripted_platform.h"
#include "support/wait_until.h"
#include "support/window_input.h"
#include "tickets/ticket_selection_window.h"
#include "tickets/ticket_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace kvtest {

// The simulator runs for 300 seconds; device() reads its device path later.
ScaleSimulator::ScaleSimulator(const QString& model, const QString& weight)
{
    m_process.setProgram(
        QDir(qEnvironmentVariable("KELVAMORAN_BUILD_DIR")).filePath("kelvamoran-scale-sim"));
    m_process.setArguments({QStringLiteral("--model"), model, QStringLiteral("--weight"), weight,
                            QStringLiteral("--seconds"), QStringLiteral("300")});
    m_process.start();
}

ScaleSimulator::~ScaleSimulator()
{
    m_process.kill();
    m_process.waitForFinished(2000);
}

QString ScaleSimulator::device()
{
    // The simulator's first output line is taken as its device path and cached; if the process
    // fails to start within 5 seconds or prints no line, the result stays empty and the next call
    // tries again.
    if (m_device.isEmpty() && m_process.waitForStarted(5000)) {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
        }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    return m_device;
}

void ScaleSimulator::setWeight(const QString& weight)
{
    // Each command is one newline-ended line, e.g. "weight 18000".
    m_process.write("weight " + weight.toLatin1() + '\n');
}

void TicketWindowFixture::SetUp()
{
    TicketFixture::SetUp();
    ASSERT_TRUE(m_pdfDir.isValid());
    // The earlier value is kept, null meaning it was unset, so TearDown can restore or unset it.
    m_savedPdfDir = qgetenv("KELVAMORAN_PDF_DIR");
    qputenv("KELVAMORAN_PDF_DIR", m_pdfDir.path().toUtf8());
    // A letter page at 600 dpi, whatever the machine's default paper is.
    TestPlatform().pdfPage = kv::PdfPageSetup{
        QPageLayout(QPageSize(QSizeF(8.5, 11.5), QPageSize::Inch), QPageLayout::Portrait,
                    QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch),
        600};
    kv::StartDirectory = m_start.path() + QLatin1Char('/');
    kv::WeightFormat = QStringLiteral("%0.0f");
    kv::Settings.Units = QStringLiteral("Kg");
    kv::Settings.PricingMode = QStringLiteral("PricePerTonne");
    kv::Settings.DriverCodeLength = 3;
    kv::Settings.TicketType = 1;
    kv::Settings.CustomLabel.at(1) = QStringLiteral("Dock");
    kv::Settings.CurrentPrinterName = QStringLiteral("Office");
    kv::Settings.DriverPrinterName = QStringLiteral("Driver");
}

void TicketWindowFixture::TearDown()
{
    m_watches.clear();
    if (m_scale) {
        // The program's scale pointer is cleared before the input it points to is destroyed, so
        // the program never holds a dangling pointer.
        kv::SetProgramScaleInput(nullptr);
        m_scale.reset();
    }
    m_simulator.reset();
    if (m_savedPdfDir.isNull()) {
        qunsetenv("KELVAMORAN_PDF_DIR");
    } else {
        qputenv("KELVAMORAN_PDF_DIR", m_savedPdfDir);
    }
    TicketFixture::TearDown();
}

void TicketWindowFixture::startScale(const QString& weight)
{
    // The same model name goes into ScaleMakeModel1 below, so the program reads the simulator's
    // output with that model's format.
    m_simulator = std::make_unique<ScaleSimulator>(QStringLiteral("AND 4407"), weight);
    const QString device = m_simulator->device();
    ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/"))) << device.toStdString();
    // Port number 2 is mapped to the simulator's pseudo-terminal, and ScalePort1 "2" refers to
    // that mapping.
    m_settingsFile.mapPort(2, device);
    kv::Settings.ScalePort1 = QStringLiteral("2");
    kv::Settings.ScaleBaudRate1 = QStringLiteral("9600");
    kv::Settings.ScaleMakeModel1 = QStringLiteral("AND 4407");
    m_scale = std::make_unique<kv::ScaleInput>();
    kv::SetProgramScaleInput(m_scale.get());
    // Called only after the first scale's port, baud rate and model settings are in place and the
    // program's scale input is set.
    m_scale->SetUpScale(1);
    ASSERT_TRUE(m_scale->tmScale().isActive());
    // The polled weight must equal the starting weight text exactly, e.g. "14200", within the
    // default 6 seconds; a failed ASSERT returns only from this helper, not from the test.
    ASSERT_TRUE(waitUntil([&] { return kv::LatestWeight() == weight; }));
}

void TicketWindowFixture::seedRegisters()
{
    // ABC12 is a prefix of ABC123, and D07 shares the tare, client and account of ABC123.
    const QStringList truckColumns{"REGO", "TARE", "CLIENTNAME", "ACCOUNT", "DRIVER", "Goods"};
    seed(QStringLiteral("Trucks"), truckColumns,
         {"ABC123", "14200", "Acme Waste", "AC01", "Sam Hill", "Clean Fill"});
    seed(QStringLiteral("Trucks"), truckColumns,
         {"ABC12", "9000", "Bell Haulage", "BH02", "Bo Bell", "Clean Fill"});
    seed(QStringLiteral("Trucks"), truckColumns,
         {"D07", "14200", "Acme Waste", "AC01", "Di Doe", "Clean Fill"});
    for (const auto& [name, account] :
         {std::pair{"Acme Waste", "AC01"}, std::pair{"Bell Haulage", "BH02"}}) {
        seed(QStringLiteral("Clients"), {"NAME", "ACCOUNT"},
             {QLatin1String(name), QLatin1String(account)});
    }
    seed(QStringLiteral("Products"), {"NAME", "PRICE1", "INSTOCK"}, {"Clean Fill", "2", "1000"});
}

bool TicketWindowFixture::waitUntil(const std::function<bool()>& done, int milliseconds)
{
    return kvtest::waitUntil(done, milliseconds);
}

void TicketWindowFixture::showAndActivate(kv::TfmTicket& window)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
}

void TicketWindowFixture::lookUp(kv::TfmTicket& window, const QString& rego, const QString& choice)
{
    QComboBox& registration = combo(window, "cbTruckRego");
    TypeInto(registration, rego);
    if (!choice.isEmpty()) {
        // The watch is added before Enter is pressed, so it is in place when the selection window
        // opens during the key's handling; with an empty choice no watch is added.
        onModal<kv::TfmTicketSelection>([choice](kv::TfmTicketSelection& selection) {
            PickRow(*ControlAs<QListWidget>(selection, QStringLiteral("lbTickets")), choice);
            ClickButton(selection, QStringLiteral("xpButton2"));
        });
    }
    PressEnter(registration);
    // The lookup starts once the key's event is done.
    QCoreApplication::processEvents();
}

QLineEdit& TicketWindowFixture::box(QWidget& window, const char* name)
{
    // qobject_cast gives null when the control is not a QLineEdit, and the dereference assumes the
    // name matches that type.
    return *qobject_cast<QLineEdit*>(&Control(window, QLatin1String(name)));
}

QComboBox& TicketWindowFixture::combo(QWidget& window, const char* name)
{
    return *qobject_cast<QComboBox*>(&Control(window, QLatin1String(name)));
}

QString TicketWindowFixture::text(QWidget& window, const char* name)
{
    return BoxText(window, QLatin1String(name));
}

QStringList TicketWindowFixture::pdfFiles() const
{
    // Sorted by modification time and reversed, so the oldest file comes first.
    return QDir(m_pdfDir.path())
        .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
}

QString TicketWindowFixture::printedSince(const QStringList& before) const
{
    // When several files are new, the oldest of them is read.
    for (const QString& file : pdfFiles()) {
        if (!before.contains(file)) {
            return PdfLayoutText(pdfPath(file));
        }
    }
    return {};
}

} // namespace kvtest
