// The serial port component over real pseudo-terminals.
#include "scale/com_port_error.h"
#include "scale/serial_port.h"
#include "serial_fixture.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace kv;
using kvtest::PtyLine;
using kvtest::waitUntil;

namespace {

// Fixture: one pseudo-terminal mapped to COM3, and a port set to COM3 but not opened.
class SerialPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty path means no pseudo-terminal was made, and the mapping would point nowhere.
        ASSERT_FALSE(m_line.path().isEmpty());
        m_settings.mapPort(3, m_line.path());
        m_port.setPort(TPortType::COM3);
    }

    // Raises the EComPort that call raises, or fails the test.
    template <typename Call> EComPort raised(Call call)
    {
        // Only EComPort is caught; any other exception leaves the call and gtest fails the test
        // with it.
        try {
            call();
        } catch (const EComPort& error) {
            return error;
        }
        // The test has already failed; the returned error only gives the caller's checks a value.
        ADD_FAILURE() << "no EComPort raised";
        return EComPort::CreateNoWinCode(4);
    }

    kvtest::SettingsFile m_settings;
    PtyLine m_line;
    TSerialPort m_port;
};

// COM3 resolves to the mapped pseudo-terminal; unmapped COM2 falls back to /dev/ttyS1.
TEST_F(SerialPortTest, ComPortMapsToTheConfiguredDeviceElseThePlatformDefault)
{
    EXPECT_EQ(m_port.DeviceName(), m_line.path());
    m_port.setPort(TPortType::COM2);
    EXPECT_EQ(m_port.DeviceName(), QStringLiteral("/dev/ttyS1"));
}

TEST_F(SerialPortTest, OpenOnMissingDeviceRaisesCodeOneWithThePlatformNumber)
{
    // The mapping changes after setPort and Open fails on the new path, so the device name is
    // resolved when opening.
    m_settings.mapPort(3, QStringLiteral("/dev/kelvamoran-no-such-device"));
    const EComPort error = raised([&] { m_port.Open(); });
    EXPECT_EQ(error.Code(), 1);
    EXPECT_EQ(error.WinCode(), ENOENT);
    // The system's own words for the number, not a Windows error code.
    EXPECT_EQ(error.message(),
              QStringLiteral("Unable to open com port (No such file or directory, error %1)")
                  .arg(ENOENT));
    EXPECT_FALSE(m_port.Connected());
}

TEST_F(SerialPortTest, BytesTravelBothWays)
{
    m_port.Open();
    ASSERT_TRUE(m_port.Connected());
    m_line.send(QByteArrayLiteral("hello"));
    // Sent bytes reach InputCount only once they arrive, hence the wait before reading.
    ASSERT_TRUE(waitUntil([&] { return m_port.InputCount() == 5; }));
    QByteArray text;
    EXPECT_EQ(m_port.ReadStr(text, 5), 5);
    EXPECT_EQ(text, QByteArrayLiteral("hello"));
    EXPECT_EQ(m_port.InputCount(), 0);

    EXPECT_EQ(m_port.WriteStr(QByteArrayLiteral("abc")), 3);
    QByteArray written;
    // receive may return only part of the bytes, so pieces are added up until all three are there.
    ASSERT_TRUE(waitUntil([&] { return (written += m_line.receive()).size() >= 3; }));
    EXPECT_EQ(written, QByteArrayLiteral("abc"));
}

// With nothing queued, ReadStr empties the buffer it is given ("stale" becomes empty) and returns
// 0 after at least 20 ms; the 500 ms bound catches a hang.
TEST_F(SerialPortTest, ReadStrOnEmptyQueueReturnsNothingAfterTwentyMilliseconds)
{
    m_port.Open();
    QByteArray text("stale");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(m_port.ReadStr(text, 8), 0);
    EXPECT_GE(timer.elapsed(), 20);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_TRUE(text.isEmpty());
}

// InputCount still counts all 4 raw bytes; the zero bytes are dropped only by the read, so
// "a\0b\0" gives 2 bytes, "ab".
TEST_F(SerialPortTest, NullBytesAreDiscardedWhenAsked)
{
    m_port.setDiscardNull(true);
    m_port.Open();
    m_line.send(QByteArray("a\0b\0", 4));
    ASSERT_TRUE(waitUntil([&] { return m_port.InputCount() == 4; }));
    QByteArray text;
    EXPECT_EQ(m_port.ReadStr(text, 4), 2);
    EXPECT_EQ(text, QByteArrayLiteral("ab"));
}

// smThreadSync is the default, so setting it while open is accepted; a different value throws code
// 14 without a system number and keeps the old one, and after Close the change goes through.
TEST_F(SerialPortTest, SyncMethodCannotChangeWhileOpen)
{
    m_port.Open();
    m_port.setSyncMethod(TSyncMethod::smThreadSync); // the same value: nothing happens
    const EComPort error = raised([&] { m_port.setSyncMethod(TSyncMethod::smNone); });
    EXPECT_EQ(error.Code(), 14);
    EXPECT_EQ(error.WinCode(), -1);
    EXPECT_EQ(error.message(), QStringLiteral("Cannot set SyncMethod while connected"));
    EXPECT_EQ(m_port.SyncMethod(), TSyncMethod::smThreadSync);
    m_port.Close();
    m_port.setSyncMethod(TSyncMethod::smNone);
    EXPECT_EQ(m_port.SyncMethod(), TSyncMethod::smNone);
}

// Setting the port already in use leaves the counts at 1 open and 0 close; a new value closes and
// reopens (2 and 1), and reads then come from the second device.
TEST_F(SerialPortTest, PortChangeReopensOnlyWhenTheValueDiffers)
{
    PtyLine second;
    m_settings.mapPort(4, second.path());
    int opened = 0;
    int closed = 0;
    m_port.setOnOpen([&](TSerialPort&) { ++opened; });
    m_port.setOnClose([&](TSerialPort&) { ++closed; });
    m_port.Open();
    m_port.setPort(TPortType::COM3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
    m_port.setPort(TPortType::COM4);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(m_port.Connected());
    second.send(QByteArrayLiteral("xy"));
    EXPECT_TRUE(waitUntil([&] { return m_port.InputCount() == 2; }));
}

// The limit is one byte wide: 262143 opens, while 262144 raises ComRangeError at Open and leaves
// the port closed.
TEST_F(SerialPortTest, InputSizeMustLeaveTheFlowLimitsInSixteenBits)
{
    m_port.Buffer().setInputSize(262144);
    EXPECT_THROW(m_port.Open(), ComRangeError);
    EXPECT_FALSE(m_port.Connected());
    m_port.Buffer().setInputSize(262143);
    m_port.Open();
    EXPECT_TRUE(m_port.Connected());
}

// Both calls reject a null request with code 4 and WinCode -1, meaning no system number.
TEST_F(SerialPortTest, NullAsyncRequestIsRefusedWithoutPlatformNumber)
{
    m_port.Open();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { m_port.WaitForAsync(nullptr); }, [&] { m_port.IsAsyncCompleted(nullptr); }}) {
        const EComPort error = raised(call);
        EXPECT_EQ(error.Code(), 4);
        EXPECT_EQ(error.WinCode(), -1);
        EXPECT_EQ(error.message(), QStringLiteral("Invalid Async parameter"));
    }
}

TEST_F(SerialPortTest, OverlappedReadCompletesWhenItsBytesArrive)
{
    // With the interval at 0, ReadAsync returns 0 at once and the request stays incomplete until
    // all 4 bytes arrive; WaitForAsync then returns the count.
    m_port.Timeouts().setReadInterval(0); // wait for the whole count
    m_port.Open();
    PAsync request = CreateAsyncRequest();
    char buffer[4] = {};
    EXPECT_EQ(m_port.ReadAsync(buffer, 4, request.get()), 0);
    EXPECT_FALSE(m_port.IsAsyncCompleted(request.get()));
    m_line.send(QByteArrayLiteral("wxyz"));
    EXPECT_EQ(m_port.WaitForAsync(request.get()), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArrayLiteral("wxyz"));
    // FreeAsyncRequest takes the PAsync by reference and leaves it null.
    FreeAsyncRequest(request);
    EXPECT_EQ(request, nullptr);
}

// Interval 0 with a total constant of 80 ms: asking for 8 bytes when 2 were sent returns 2 after
// about 80 ms, and 75 allows for timer granularity.
TEST_F(SerialPortTest, ReadTotalTimeoutEndsAShortRead)
{
    m_port.Timeouts().setReadInterval(0);
    m_port.Timeouts().setReadTotalConstant(80);
    m_port.Open();
    m_line.send(QByteArrayLiteral("ab"));
    QElapsedTimer timer;
    timer.start();
    char buffer[8] = {};
    EXPECT_EQ(m_port.Read(buffer, 8), 2);
    EXPECT_GE(timer.elapsed(), 75);
}

TEST_F(SerialPortTest, ClearBufferDropsWhatWasReceived)
{
    m_port.Open();
    m_line.send(QByteArrayLiteral("old"));
    ASSERT_TRUE(waitUntil([&] { return m_port.InputCount() == 3; }));
    // Only the input side is checked after clearing both.
    m_port.ClearBuffer(true, true);
    EXPECT_EQ(m_port.InputCount(), 0);
}

// A pseudo-terminal has no modem lines and keeps 8 bits without parity: what
// it cannot do is refused with the operation's code and the platform's number.
TEST_F(SerialPortTest, PseudoTerminalRefusesWhatItCannotDo)
{
    // Set while closed, these values are stored without error and Open still succeeds.
    m_port.Parity().setBits(TParityBits::prEven);
    m_port.setDataBits(TDataBits::dbSeven);
    m_port.setStopBits(TStopBits::sbTwoStopBits);
    m_port.Open(); // configured before opening: accepted
    ASSERT_TRUE(m_port.Connected());

    // Each refusal gives a trace name, the call and the EComPort code it must raise.
    struct Refusal
    {
        const char* name;
        std::function<void()> call;
        int code;
    };
    const std::vector<Refusal> refusals = {
        {"ModemSignals", [&] { m_port.ModemSignals(); }, 11},
        {"SetDTR", [&] { m_port.SetDTR(true); }, 12},
        {"SetRTS", [&] { m_port.SetRTS(true); }, 12},
        {"DataBits while open", [&] { m_port.setDataBits(TDataBits::dbSix); }, 7},
        {"DTR handshake",
         [&] { m_port.FlowControl().setControlDTR(TDTRFlowControl::dtrHandshake); }, 7},
    };
    // Each refused call must carry a positive system number that ends its message as ", error N)",
    // and the port stays connected after all of them.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const EComPort error = raised(refusal.call);
        EXPECT_EQ(error.Code(), refusal.code);
        EXPECT_GT(error.WinCode(), 0);
        EXPECT_TRUE(error.message().endsWith(QStringLiteral(", error %1)").arg(error.WinCode())))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QStringLiteral("win error")));
    }
    EXPECT_TRUE(m_port.Connected());
}

// After hangUp, InputCount is asked every 10 ms for up to 10 s; the predicate never returns true,
// so only a throw ends the wait, and none is recorded as a failure by raised.
TEST_F(SerialPortTest, DeviceThatDisappearsIsReported)
{
    m_port.Open();
    m_line.hangUp();
    // Asks for the input until the lost device is reported (by throwing).
    const EComPort error = raised([&] {
        kvtest::waitUntil(
            [&] {
                m_port.InputCount();
                return false;
            },
            10000, 10);
    });
    // The lost device is code 10 with EIO, and Close still succeeds afterwards.
    EXPECT_EQ(error.Code(), 10);
    EXPECT_EQ(error.WinCode(), EIO);
    m_port.Close();
    EXPECT_FALSE(m_port.Connected());
}

TEST_F(SerialPortTest, NoEventsNoThread)
{
    // An empty event set means Open starts no event thread.
    m_port.setEvents({});
    m_port.Open();
    EXPECT_FALSE(m_port.EventThreadRunning());
    m_port.Close();
}

class SerialPortEvents : public SerialPortTest, public ::testing::WithParamInterface<TSyncMethod>
{
};

// The atomics are there because the handler may run on the event thread. The first call reports
// all 5 bytes; with smNone it runs off the main thread, otherwise on it, and Close stops the
// thread.
TEST_P(SerialPortEvents, ReceivedCharactersReachOnRxCharOnTheChosenThread)
{
    m_port.setSyncMethod(GetParam());
    std::atomic<int> count{0};
    std::atomic<bool> onMainThread{false};
    QThread* const mainThread = QThread::currentThread();
    m_port.setOnRxChar([&](TSerialPort&, int received) {
        onMainThread = QThread::currentThread() == mainThread;
        count = received;
    });
    m_port.Open();
    EXPECT_TRUE(m_port.EventThreadRunning());
    m_line.send(QByteArrayLiteral("12345"));
    ASSERT_TRUE(waitUntil([&] { return count.load() > 0; }));
    EXPECT_EQ(count.load(), 5);
    EXPECT_EQ(onMainThread.load(), GetParam() != TSyncMethod::smNone);
    m_port.Close();
    EXPECT_FALSE(m_port.EventThreadRunning());
}

// A handler that throws (a hang-up makes the port's queries throw inside one)
// is reported like any escaped error, and the next events still arrive.
TEST_P(SerialPortEvents, AHandlerThatThrowsOnceIsReportedAndEventsKeepComing)
{
    // The first handler call throws; the error reaches the operator as its code's text, and a
    // second byte still reaches the handler.
    QStringList messages;
    const kvtest::MessageRecorder recorder(messages);
    m_port.setSyncMethod(GetParam());
    std::atomic<int> calls{0};
    m_port.setOnRxChar([&](TSerialPort&, int) {
        if (++calls == 1) {
            throw EComPort::CreateNoWinCode(10);
        }
    });
    m_port.Open();
    m_line.send(QByteArrayLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{EComPort::CodeText(10)});
    m_line.send(QByteArrayLiteral("b"));
    EXPECT_TRUE(waitUntil([&] { return calls.load() >= 2; }));
    m_port.Close();
    EXPECT_FALSE(m_port.EventThreadRunning());
}

// Each event test runs once for each of the three sync methods.
INSTANTIATE_TEST_SUITE_P(SyncMethods, SerialPortEvents,
                         ::testing::Values(TSyncMethod::smThreadSync, TSyncMethod::smWindowSync,
                                           TSyncMethod::smNone));

TEST_F(SerialPortTest, OutputDrainedAndEventCharacterAreReported)
{
    // '#' as event character fires OnRxFlag when it is received, and OnTxEmpty fires once the
    // written bytes have left; the test waits for both together.
    std::atomic<bool> txEmpty{false};
    std::atomic<bool> flag{false};
    m_port.setEventChar('#');
    m_port.setOnTxEmpty([&](TSerialPort&) { txEmpty = true; });
    m_port.setOnRxFlag([&](TSerialPort&) { flag = true; });
    m_port.Open();
    m_port.WriteStr(QByteArrayLiteral("out"));
    m_line.send(QByteArrayLiteral("ab#"));
    EXPECT_TRUE(waitUntil([&] { return txEmpty && flag; }));
}

} // namespace
