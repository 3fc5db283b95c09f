// The main window's scanner port and what "Ticketing" does before the ticket window.
#include "app/main_window.h"
#include "core/shared_state.h"
#include "scale/program_scale.h"
#include "scale/serial_port.h"
#include "serial_fixture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace kv;

namespace {

// Fixture: COM1 maps to a device path that does not exist, COM3 to a pseudo-terminal for the
// scanner and COM4 to one for the scale, and every message shown to the operator is collected in
// m_messages.
class ScannerPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.emplace(m_messages);
        m_settings.mapPort(1, QStringLiteral("/dev/kelvamoran-missing"));
        m_settings.mapPort(3, m_scanner.path());
        m_settings.mapPort(4, m_scale.path());
    }
    // Resetting here ends recording before the remaining members, m_main among them, are destroyed
    // after TearDown.
    void TearDown() override { m_recorder.reset(); }

    kvtest::SettingsFile m_settings;
    kvtest::PtyLine m_scanner;
    kvtest::PtyLine m_scale;
    QStringList m_messages;
    std::optional<kvtest::MessageRecorder> m_recorder;
    TfmMain m_main;
};

// One case: the port and baud texts written to Settings, then the connection state, port and rate
// the scanner port must end with; name becomes the test name's suffix.
struct ScannerCase
{
    const char* name;
    QString port;
    QString baud;
    bool connected;
    TPortType portType;
    TBaudRate rate;
};

class ConnectScanner : public ScannerPort, public ::testing::WithParamInterface<ScannerCase>
{
};

// On success no message is shown and the event thread runs; on failure exactly one message is
// shown and no thread runs.
TEST_P(ConnectScanner, OpensTheConfiguredPortOrReports)
{
    const ScannerCase& c = GetParam();
    Settings.ScannerPort = c.port;
    Settings.ScannerBaudRate = c.baud;
    m_main.ConnectScanner();
    TSerialPort& port = m_main.cmScanner();
    EXPECT_EQ(port.Connected(), c.connected);
    EXPECT_EQ(port.Port(), c.portType);
    EXPECT_EQ(port.BaudRate(), c.rate);
    EXPECT_EQ(m_messages, c.connected
                              ? QStringList()
                              : QStringList{QStringLiteral("Unable to Connect to Scanner Port")});
    EXPECT_EQ(port.EventThreadRunning(), c.connected);
}

// The empty port keeps COM1 but still takes "19200"; "5" and "115200" are both rejected, so port
// and rate stay COM1 and br9600, and COM1's missing device makes the connect fail.
INSTANTIATE_TEST_SUITE_P(
    Settings, ConnectScanner,
    ::testing::Values(ScannerCase{"ConfiguredPortAndRate", QStringLiteral("3"),
                                  QStringLiteral("4800"), true, TPortType::COM3, TBaudRate::br4800},
                      // COM1 of the design, which maps to a device that is not there.
                      ScannerCase{"EmptyPortKeepsTheDesignPort", QString(), QStringLiteral("19200"),
                                  false, TPortType::COM1, TBaudRate::br19200},
                      ScannerCase{"UnknownTextsKeepTheDesign", QStringLiteral("5"),
                                  QStringLiteral("115200"), false, TPortType::COM1,
                                  TBaudRate::br9600}),
    [](const ::testing::TestParamInfo<ScannerCase>& info) { return std::string(info.param.name); });

TEST_F(ScannerPort, TicketingSetsUpScaleOneAndOpensTheScannerUnlessNone)
{
    // The ProgramScale gives the scale input whose port and timer are checked after each pass.
    ProgramScale scale;
    Settings.ScalePort1 = QStringLiteral("4");
    Settings.ScaleMakeModel1 = QStringLiteral("RINSTROM");
    // PrepareTicketing runs once with scanner "NONE" and once with "3"; only "3" opens the
    // scanner, while scale one on COM4 is connected and polled both times.
    for (const QString& scanner : {QStringLiteral("NONE"), QStringLiteral("3")}) {
        SCOPED_TRACE(scanner.toStdString());
        Settings.ScannerPort = scanner;
        // Cleared so that each pass sees PrepareTicketing set the value itself.
        TruckWindowCaller = 0;
        m_main.PrepareTicketing();
        EXPECT_EQ(TruckWindowCaller, 2);
        EXPECT_TRUE(scale.input().cmScale().Connected());
        EXPECT_TRUE(scale.input().tmScale().isActive());
        EXPECT_EQ(m_main.cmScanner().Connected(), scanner != QLatin1String("NONE"));
        EXPECT_TRUE(m_messages.isEmpty());
    }
}

} // namespace
