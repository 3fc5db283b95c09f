// The scale set-up and the 200 ms poll on a pseudo-terminal, and the
// "Scale Diagnostics" window that owns them.
#include "scale/com_port_error.h"
#include "scale/program_scale.h"
#include "scale/scale_diagnostics_window.h"
#include "scale/scale_input.h"
#include "serial_fixture.h"
#include "support/screenshots.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace kv;
using kvtest::PtyLine;
using kvtest::waitUntil;

namespace {

// Device 1 maps to a pseudo-terminal and device 2 to a path that does not exist. A ScaleInput is
// used directly, without any window.
class ScaleSetUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recorder.emplace(m_messages);
        m_settings.mapPort(1, m_line.path());
        m_settings.mapPort(2, QStringLiteral("/dev/kelvamoran-missing"));
    }
    void TearDown() override { m_recorder.reset(); }

    // Writes the three settings that set-up reads for scale 1, then runs it. Texts outside the
    // known lists show what set-up keeps from before.
    void setUp(const QString& port, const QString& baud, const QString& model)
    {
        Settings.ScalePort1 = port;
        Settings.ScaleBaudRate1 = baud;
        Settings.ScaleMakeModel1 = model;
        m_input.SetUpScale(1);
    }

    // One poll as the timer would run it, the timer itself kept still.
    void tick()
    {
        // Stopping the timer on every call keeps it from firing another poll in between, so each
        // call is exactly one poll.
        m_input.tmScale().stop();
        m_input.Tick();
    }

    kvtest::SettingsFile m_settings;
    PtyLine m_line;
    QStringList m_messages;
    std::optional<kvtest::MessageRecorder> m_recorder;
    ScaleInput m_input;
};

// TOLEDO 8510 at 4800 gives even parity, seven data bits, two stop bits and a 17-character message
// with no stability marker. The poll runs every 200 ms, and no message reaches the operator.
TEST_F(ScaleSetUp, AppliesTheModelOpensThePortAndStartsThePoll)
{
    setUp(QStringLiteral("1"), QStringLiteral("4800"), QStringLiteral("TOLEDO 8510"));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(m_input.cmScale().Connected());
    EXPECT_TRUE(m_input.tmScale().isActive());
    EXPECT_EQ(m_input.tmScale().interval(), 200);
    EXPECT_EQ(m_input.cmScale().BaudRate(), TBaudRate::br4800);
    EXPECT_EQ(m_input.cmScale().Parity().Bits(), TParityBits::prEven);
    EXPECT_EQ(m_input.cmScale().DataBits(), TDataBits::dbSeven);
    EXPECT_EQ(m_input.cmScale().StopBits(), TStopBits::sbTwoStopBits);
    EXPECT_EQ(m_input.Profile().MessageLength, 17);
    EXPECT_TRUE(m_input.Profile().StableMarker.isEmpty());
}

// "NONE" and 115200 are not in the lists, so the second set-up keeps COM1 and 2400, and the port
// stays open.
TEST_F(ScaleSetUp, TextsOutsideTheListsLeaveThePreviousPortAndRate)
{
    setUp(QStringLiteral("1"), QStringLiteral("2400"), QStringLiteral("RINSTROM"));
    setUp(QStringLiteral("NONE"), QStringLiteral("115200"), QStringLiteral("RINSTROM"));
    EXPECT_EQ(m_input.cmScale().Port(), TPortType::COM1);
    EXPECT_EQ(m_input.cmScale().BaudRate(), TBaudRate::br2400);
    EXPECT_TRUE(m_input.cmScale().Connected());
}

// Lookup is case sensitive, so "and 4327" is unknown. With no earlier set-up this means no scale:
// one message, no port, no poll.
TEST_F(ScaleSetUp, UnknownModelOnTheFirstSetUpSelectsNoScale)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("and 4327"));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("No Scale Selected")});
    EXPECT_FALSE(m_input.cmScale().Connected());
    EXPECT_FALSE(m_input.tmScale().isActive());
}

// After a known model, an unknown or empty name keeps the AND 4327 fields (end character "\n").
// ModelName still takes the new text, and no message is shown.
TEST_F(ScaleSetUp, UnknownOrEmptyModelAfterASetUpKeepsTheProfile)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("AND 4327"));
    for (const QString& model : {QStringLiteral("NO SUCH SCALE"), QString()}) {
        setUp(QStringLiteral("1"), QStringLiteral("9600"), model);
        EXPECT_TRUE(m_messages.isEmpty());
        EXPECT_TRUE(m_input.cmScale().Connected());
        EXPECT_EQ(m_input.Profile().EndChar, QStringLiteral("\n"));
        EXPECT_EQ(m_input.Profile().ModelName, model);
    }
}

// On a first set-up, an empty name is not treated like an unknown one: the port opens without any
// message.
TEST_F(ScaleSetUp, EmptyModelOnTheFirstSetUpOpensWithoutAMessage)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QString());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(m_input.cmScale().Connected());
}

// Device 2 is missing, so the open fails. One message is recorded, no exception escapes, and the
// poll does not start.
TEST_F(ScaleSetUp, PortThatCannotOpenStopsThePoll)
{
    // For a CAS PD-1 the "W" is not written to the closed port: no error follows.
    for (const QString& model : {QStringLiteral("RINSTROM"), QStringLiteral("CAS PD-1")}) {
        m_messages.clear();
        EXPECT_NO_THROW(setUp(QStringLiteral("2"), QStringLiteral("9600"), model));
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("Unable to Access Serial Port")});
        EXPECT_FALSE(m_input.cmScale().Connected());
        EXPECT_FALSE(m_input.tmScale().isActive());
    }
}

// Checks file access as another user for its lifetime, on this thread only, so
// that root meets the refusals an operator meets.
class FileAccessAsNobody
{
public:
    // Only when running as root does it switch the file-system user and group to Nobody. setfsuid
    // returns the previous user, which is saved for the destructor; other users run unchanged.
    FileAccessAsNobody()
    {
        if (::geteuid() == 0) {
            m_previous = ::setfsuid(Nobody);
            ::setfsgid(Nobody);
            m_active = true;
        }
    }
    ~FileAccessAsNobody()
    {
        // Undoes the switch only if the constructor made it, restoring group 0 and the saved user.
        if (m_active) {
            ::setfsgid(0);
            ::setfsuid(static_cast<uid_t>(m_previous));
        }
    }
    // Not copyable, so the switch is undone exactly once.
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    int m_previous = 0;
    // Stays false for non-root runs, so the destructor then restores nothing.
    bool m_active = false;
};

// A port the system refuses to this user is explained: the operator learns
// which group may use serial ports; other failures keep the plain message.
TEST_F(ScaleSetUp, RefusedPortNamesTheGroupThatMayUseIt)
{
    // An empty file with no permissions, in a folder others may enter, fails to open for lack of
    // access. The missing path fails because it does not exist.
    QTemporaryDir folder;
    const QString refused = folder.filePath(QStringLiteral("ttyRefused"));
    QFile device(refused);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    // The folder open to all, the device to nobody: only the device refuses.
    ASSERT_TRUE(QFile::setPermissions(
        folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(device.setPermissions({}));

    const QString plain = QStringLiteral("Unable to Access Serial Port");
    const QString advice =
        plain + QStringLiteral("\nThis user may not use the serial port. Add the user to the group "
                               "dialout (sudo adduser USER dialout) and log in again.");
    struct Case
    {
        QString device;
        QString message;
    };
    for (const Case& c :
         {Case{refused, advice}, Case{QStringLiteral("/dev/kelvamoran-missing"), plain}}) {
        SCOPED_TRACE(c.device.toStdString());
        m_messages.clear();
        // Named directly: the settings file is its owner's alone.
        m_input.cmScale().setDeviceOverride(c.device);
        {
            // The switch lasts only for set-up, within this block; the checks below run as the
            // test's own user.
            const FileAccessAsNobody operatorAccess;
            setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
        }
        // On failure, the text of OpenFailure is printed.
        EXPECT_EQ(m_messages, QStringList{c.message}) << m_input.OpenFailure().toStdString();
        EXPECT_FALSE(m_input.cmScale().Connected());
        EXPECT_FALSE(m_input.tmScale().isActive());
    }
}

// Advice names the group only for code 1 with EACCES or EPERM. Code 1 with another error, code 2
// even with EACCES, and an error created without a system code all get none.
TEST(SerialAccessAdvice, OnlyARefusalOfAccessNamesTheGroup)
{
    struct Case
    {
        int code;
        int systemError;
        bool advised;
    };
    const Case cases[] = {{1, EACCES, true}, {1, EPERM, true},   {1, ENOENT, false},
                          {1, EBUSY, false}, {2, EACCES, false}, {1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.systemError);
        const QString advice =
            SerialAccessAdvice(c.systemError < 0 ? EComPort::CreateNoWinCode(c.code)
                                                 : EComPort::Create(c.code, c.systemError));
        EXPECT_EQ(advice.contains(QStringLiteral("dialout")), c.advised);
    }
}

// After opening, CAS PD-1 is sent "W\r". Each poll then sends "\x05\x11".
TEST_F(ScaleSetUp, CasPd1GetsWAndCrAfterOpeningAndIsPolledEveryTick)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("CAS PD-1"));
    QByteArray written;
    // Written bytes can arrive in pieces, so they are accumulated until at least two have come.
    ASSERT_TRUE(waitUntil([&] { return (written += m_line.receive()).size() >= 2; }));
    EXPECT_EQ(written.left(2), QByteArrayLiteral("W\r"));
    // Drains anything else written after opening, so the next check sees only the poll's bytes.
    m_line.receive();
    tick();
    written.clear();
    ASSERT_TRUE(waitUntil([&] { return (written += m_line.receive()).size() >= 2; }));
    EXPECT_EQ(written, QByteArrayLiteral("\x05\x11"));
}

// A second set-up closes the open port and waits at least 500 ms before reopening it.
TEST_F(ScaleSetUp, ASecondSetUpWaitsHalfASecondBetweenClosingAndReopening)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
    QElapsedTimer timer;
    timer.start();
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_TRUE(m_input.cmScale().Connected());
}

// Six bytes arrive first: nothing is published and they wait in the buffer. The next five complete
// the message, so 12345 is published and the buffer is emptied.
TEST_F(ScaleSetUp, MessageSplitOverTwoTicksIsPublishedOnTheSecond)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
    m_line.send(QByteArrayLiteral("\x02   12"));
    // Waits until all six bytes are in the port, so the tick sees the whole first part.
    ASSERT_TRUE(waitUntil([&] { return m_input.cmScale().InputCount() == 6; }));
    tick();
    EXPECT_TRUE(m_input.LatestWeight().isEmpty());
    EXPECT_EQ(m_input.ScaleInputBuffer(), QStringLiteral("\x02   12"));
    m_line.send(QByteArrayLiteral("345 \x03"));
    ASSERT_TRUE(waitUntil([&] { return m_input.cmScale().InputCount() == 5; }));
    tick();
    EXPECT_EQ(m_input.LatestWeight(), QStringLiteral("12345"));
    EXPECT_TRUE(m_input.ScaleInputBuffer().isEmpty());
}

// While hidden, the poll still publishes the weight but emits neither lines nor the shown weight.
// While visible, it emits both.
TEST_F(ScaleSetUp, LinesOnlyWhileDiagnosticsAreVisible)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
    QStringList lines;
    QStringList shown;
    QObject::connect(&m_input, &ScaleInput::diagnosticLine,
                     [&](const QString& line) { lines << line; });
    QObject::connect(&m_input, &ScaleInput::latestWeightShown,
                     [&](const QString& weight) { shown << weight; });
    for (const bool visible : {false, true}) {
        m_input.setDiagnosticsVisible(visible);
        m_line.send(QByteArrayLiteral("\x02   11111 \x03"));
        // The message "\x02   11111 \x03" is 11 bytes.
        ASSERT_TRUE(waitUntil([&] { return m_input.cmScale().InputCount() == 11; }));
        tick();
        EXPECT_EQ(m_input.LatestWeight(), QStringLiteral("11111"));
        EXPECT_EQ(lines.isEmpty(), !visible);
        EXPECT_EQ(shown.isEmpty(), !visible);
    }
    EXPECT_EQ(lines.last(), QStringLiteral("Latest Weight: 11111"));
}

TEST_F(ScaleSetUp, PortThatGoesAwayIsReportedOnceAndTheWeightStays)
{
    setUp(QStringLiteral("1"), QStringLiteral("9600"), QStringLiteral("RINSTROM"));
    m_line.send(QByteArrayLiteral("\x02   22222 \x03"));
    ASSERT_TRUE(waitUntil([&] { return m_input.cmScale().InputCount() == 11; }));
    tick();
    // The hang-up ends the line. Across ten polls exactly one EComPort is raised, with code 10,
    // and the last weight 22222 is kept.
    m_line.hangUp();
    int raised = 0;
    for (int i = 0; i < 10; ++i) {
        // Lets the port notice the hang-up between polls.
        QCoreApplication::processEvents();
        try {
            tick();
        } catch (const EComPort& error) {
            ++raised;
            EXPECT_EQ(error.Code(), 10);
        }
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(m_input.LatestWeight(), QStringLiteral("22222"));
}

// The same fixture under another name, for the window tests.
class DiagnosticsWindow : public ScaleSetUp
{
};

// The window registers itself and the program's input as globals, and lists 33 models. It lists
// nothing while hidden and five lines per message when shown. Button1 clears the list; Button2
// closes the window and turns diagnostics visibility off.
TEST_F(DiagnosticsWindow, ShowsTheLinesAndTheLatestWeightWhileOpen)
{
    ProgramScale scale;
    TfmUDF window(scale.input(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Scale Diagnostics"));
    EXPECT_EQ(ProgramScaleInput(), &scale.input());
    EXPECT_EQ(&window.scaleInput(), &scale.input());
    EXPECT_EQ(ScaleDiagnosticsWindow(), &window);
    EXPECT_EQ(window.scaleModelList().size(), 33);
    Settings.ScalePort1 = QStringLiteral("1");
    Settings.ScaleMakeModel1 = QStringLiteral("RINSTROM");
    SetUpScale(1);
    ASSERT_TRUE(scale.input().cmScale().Connected());
    // With the timer stopped, the only polls are the explicit Tick calls.
    scale.input().tmScale().stop();

    auto* list = window.findChild<QListWidget*>(QStringLiteral("lbData"));
    auto* weight = window.findChild<QLabel*>(QStringLiteral("laLatestWeight"));
    ASSERT_TRUE(list && weight);
    m_line.send(QByteArrayLiteral("\x02   33333 \x03"));
    ASSERT_TRUE(waitUntil([&] { return scale.input().cmScale().InputCount() > 0; }));
    window.scaleInput().Tick();
    EXPECT_EQ(list->count(), 0); // hidden: no lines
    EXPECT_EQ(LatestWeight(), QStringLiteral("33333"));

    window.show();
    m_line.send(QByteArrayLiteral("\x02   44444 \x03"));
    ASSERT_TRUE(waitUntil([&] { return scale.input().cmScale().InputCount() > 0; }));
    window.scaleInput().Tick();
    ASSERT_EQ(list->count(), 5);
    // Control bytes appear in the list as control pictures.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Data Read: ␂   44444 ␃"));
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("Latest Weight: 44444"));
    EXPECT_EQ(weight->text(), QStringLiteral("44444"));
    kvtest::saveScreenshot(window, QStringLiteral("scale_diagnostics"));

    window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(list->count(), 0);
    window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.scaleInput().diagnosticsVisible());
}

// Left open all day, the list keeps only the latest lines.
TEST_F(DiagnosticsWindow, KeepsOnlyTheLatestLines)
{
    // Built on the fixture's own input, not on a ProgramScale.
    TfmUDF window(m_input, nullptr);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("lbData"));
    ASSERT_NE(list, nullptr);
    // 25 lines more than MostLines. The list must hold 10000 and drop the oldest 25, so the first
    // item left is "Data Read: 25".
    const int sent = TfmUDF::MostLines + 25;
    for (int i = 0; i < sent; ++i) {
        emit window.scaleInput().diagnosticLine(QStringLiteral("Data Read: %1").arg(i));
    }
    ASSERT_EQ(list->count(), 10000);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Data Read: 25"));
    EXPECT_EQ(list->item(list->count() - 1)->text(), QStringLiteral("Data Read: %1").arg(sent - 1));
}

} // namespace
