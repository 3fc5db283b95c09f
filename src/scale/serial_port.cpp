/*
 * Builds a serial port object on QSerialPort with setters, open and close, line queries through
 * native helpers, and read and write requests emulated by polling. Setters store their value and
 * push it to the device only while connected; Open applies everything. Reads move bytes from
 * QSerialPort's buffer into each request's target. Writes complete by comparing a running byte
 * total with what QSerialPort still holds. When events are configured, Open starts a TComThread,
 * and QSerialPort's signals notify it with event bits that DispatchEvents later turns into handler
 * calls. Failures are thrown as EComPort through raise.
 */
#include "serial_port.h"

#include "com_port_error.h"
#include "com_thread.h"
#include "core/timing.h"
#include "serial_device_map.h"
#include "serial_setup_dialog.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace kv {

namespace {

// These three helpers map the port's enumerations to QSerialPort's. The last case breaks out of
// the switch, so an unlisted value also ends at the common default.
QSerialPort::DataBits qtDataBits(TDataBits bits)
{
    switch (bits) {
    case TDataBits::dbFive:
        return QSerialPort::Data5;
    case TDataBits::dbSix:
        return QSerialPort::Data6;
    case TDataBits::dbSeven:
        return QSerialPort::Data7;
    case TDataBits::dbEight:
        break;
    }
    return QSerialPort::Data8;
}

QSerialPort::Parity qtParity(TParityBits bits)
{
    switch (bits) {
    case TParityBits::prOdd:
        return QSerialPort::OddParity;
    case TParityBits::prEven:
        return QSerialPort::EvenParity;
    case TParityBits::prMark:
        return QSerialPort::MarkParity;
    case TParityBits::prSpace:
        return QSerialPort::SpaceParity;
    case TParityBits::prNone:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(TStopBits bits)
{
    switch (bits) {
    case TStopBits::sbOne5StopBits:
        return QSerialPort::OneAndHalfStop;
    case TStopBits::sbTwoStopBits:
        return QSerialPort::TwoStop;
    case TStopBits::sbOneStopBit:
        break;
    }
    return QSerialPort::OneStop;
}

// The total time-out of a transfer of count bytes; -1 in either part is the largest value.
QDeadlineTimer totalDeadline(int multiplier, int constant, qint64 count)
{
    if (multiplier == -1 || constant == -1) {
        return QDeadlineTimer(QDeadlineTimer::Forever);
    }
    // Example: multiplier 10, constant 100 and 5 bytes give a deadline 150 ms from now.
    return QDeadlineTimer(static_cast<qint64>(multiplier) * count + constant);
}

bool isDeviceFailure(QSerialPort::SerialPortError error)
{
    // Only these errors mark the device as failed; others, such as a wait's time-out, are cleared
    // rather than raised.
    return error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
           error == QSerialPort::ResourceError || error == QSerialPort::NotOpenError;
}

} // namespace

unsigned EventMaskFor(TEvents events)
{
    unsigned mask = 0;
    // Flags with no entry below add no bit.
    const auto add = [&](TEvent event, unsigned bit) {
        if (events.testFlag(event)) {
            mask |= bit;
        }
    };
    add(TEvent::evRxChar, EventBits::RxChar);
    add(TEvent::evTxEmpty, EventBits::TxEmpty);
    add(TEvent::evRxFlag, EventBits::RxFlag);
    add(TEvent::evRing, EventBits::Ring);
    add(TEvent::evBreak, EventBits::Break);
    add(TEvent::evCTS, EventBits::Cts);
    add(TEvent::evDSR, EventBits::Dsr);
    add(TEvent::evError, EventBits::Err);
    add(TEvent::evRLSD, EventBits::Rlsd);
    add(TEvent::evRx80Full, EventBits::Rx80Full);
    return mask;
}

int BaudRateValue(TBaudRate rate)
{
    static constexpr int values[] = {110,   300,   600,   1200,  2400,  4800,  9600,
                                     14400, 19200, 38400, 56000, 57600, 115200};
    // Indexed by the enumerator's ordinal, so the table must list rates in TBaudRate's order.
    return values[static_cast<int>(rate)];
}

TSerialPort::TSerialPort(QObject* parent) : QObject(parent)
{
    // These handlers forward to the event thread only once Open has created it.
    connect(&m_serial, &QSerialPort::readyRead, this, &TSerialPort::onReadyRead);
    connect(&m_serial, &QSerialPort::bytesWritten, this, &TSerialPort::onBytesWritten);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &TSerialPort::onErrorOccurred);
}

TSerialPort::~TSerialPort()
{
    try {
        // An exception leaving a destructor would end the program, so a failing Close falls back
        // to the steps below, without the close handler.
        Close();
    } catch (const std::exception&) {
        // The device goes away with the port whatever it reports.
        stopEventThread();
        CloseDevice();
        m_connected = false;
    }
}

native::Handle TSerialPort::Handle() const
{
    if (!m_connected) {
        // -1 stands for "no handle" while the port is closed.
        return -1;
    }
#ifdef Q_OS_WIN
    // On Windows the native handle is a pointer type, hence the reinterpret_cast.
    return reinterpret_cast<native::Handle>(m_serial.handle());
#else
    return static_cast<native::Handle>(m_serial.handle());
#endif
}

QString TSerialPort::DeviceName() const
{
    // An override device name wins over the settings-based mapping.
    return m_deviceOverride.isEmpty() ? SerialDeviceName(m_port) : m_deviceOverride;
}

void TSerialPort::raise(int code, int error)
{
    // The error is cleared before throwing, so the next raiseOnDeviceError does not see it again.
    m_serial.clearError();
    throw EComPort::Create(code, error);
}

void TSerialPort::raiseOnDeviceError(int code)
{
    const QSerialPort::SerialPortError error = m_serial.error();
    if (isDeviceFailure(error)) {
        // The errno recorded by onErrorOccurred is preferred; EIO stands in when none was kept.
        raise(code, m_lastDeviceError ? m_lastDeviceError : EIO);
    }
    if (error != QSerialPort::NoError) {
        m_serial.clearError(); // a time-out of a wait is no failure
    }
}

// ---- settings ------------------------------------------------------------

void TSerialPort::setBaudRate(TBaudRate value)
{
    // ApplyLineSettings does nothing while the port is closed, so the stored value takes effect at
    // the next Open through pushSerialSettings.
    if (value != m_baudRate) {
        m_baudRate = value;
        ApplyLineSettings();
    }
}

void TSerialPort::setPort(TPortType value)
{
    // While connected, a new port means reopening under the new device. If Open throws, the port
    // stays closed.
    if (value != m_port) {
        m_port = value;
        if (m_connected) {
            Close();
            Open();
        }
    }
}

void TSerialPort::setParity(const TComParity& value)
{
    // Composite settings have no equality check and are pushed on every call.
    m_parity.Assign(value);
    ApplyLineSettings();
}

void TSerialPort::setStopBits(TStopBits value)
{
    if (value != m_stopBits) {
        m_stopBits = value;
        ApplyLineSettings();
    }
}

void TSerialPort::setDataBits(TDataBits value)
{
    if (value != m_dataBits) {
        m_dataBits = value;
        ApplyLineSettings();
    }
}

void TSerialPort::setDiscardNull(bool value)
{
    if (value != m_discardNull) {
        m_discardNull = value;
        ApplyLineSettings();
    }
}

void TSerialPort::setEventChar(char value)
{
    if (value != m_eventChar) {
        m_eventChar = value;
        ApplyLineSettings();
    }
}

void TSerialPort::setEvents(TEvents value)
{
    // Only stored: the event mask and the event thread are set up at Open, so a change waits for
    // the next Open.
    m_events = value;
}

void TSerialPort::setBuffer(const TComBuffer& value)
{
    m_buffer.Assign(value);
    ApplyQueueSizes();
}

void TSerialPort::setFlowControl(const TComFlowControl& value)
{
    m_flowControl.Assign(value);
    ApplyLineSettings();
}

void TSerialPort::setTimeouts(const TComTimeouts& value)
{
    m_timeouts.Assign(value);
    ApplyTimeouts();
}

void TSerialPort::setSyncMethod(TSyncMethod value)
{
    if (value == m_syncMethod) {
        return;
    }
    // Refused while connected, because the window object depends on the method and is created at
    // Open.
    if (m_connected) {
        throw EComPort::CreateNoWinCode(14);
    }
    m_syncMethod = value;
}

void TSerialPort::setConnected(bool value)
{
    if (value) {
        Open();
    } else {
        Close();
    }
}

native::LineExtras TSerialPort::lineExtras() const
{
    native::LineExtras extras;
    extras.outCtsFlow = m_flowControl.OutCTSFlow();
    extras.outDsrFlow = m_flowControl.OutDSRFlow();
    extras.controlDtr = m_flowControl.ControlDTR();
    extras.controlRts = m_flowControl.ControlRTS();
    extras.xonXoffOut = m_flowControl.XonXoffOut();
    extras.xonXoffIn = m_flowControl.XonXoffIn();
    extras.dsrSensitivity = m_flowControl.DSRSensitivity();
    extras.txContinueOnXoff = m_flowControl.TxContinueOnXoff();
    extras.xonChar = m_flowControl.XonChar();
    extras.xoffChar = m_flowControl.XoffChar();
    // Example: an input size of 4096 gives XON and XOFF limits of 1024.
    extras.xonLimit = m_buffer.InputSize() / 4;
    extras.xoffLimit = m_buffer.InputSize() / 4;
    extras.parityCheck = m_parity.Check();
    extras.parityReplace = m_parity.Replace();
    extras.replaceChar = m_parity.ReplaceChar();
    extras.discardNull = m_discardNull;
    extras.eventChar = m_eventChar;
    return extras;
}

void TSerialPort::pushSerialSettings()
{
    m_serial.setBaudRate(BaudRateValue(m_baudRate));
    m_serial.setDataBits(qtDataBits(m_dataBits));
    m_serial.setParity(qtParity(m_parity.Bits()));
    m_serial.setStopBits(qtStopBits(m_stopBits));
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
}

void TSerialPort::ApplyLineSettings()
{
    if (!m_connected) {
        return;
    }
    // The XON and XOFF limits are a quarter of the input queue and must fit in 16 bits.
    const int limit = m_buffer.InputSize() / 4;
    // Checked before anything is sent: an input size of 300000 gives 75000, above 65535, so
    // nothing changes on the device.
    if (limit < 0 || limit > std::numeric_limits<quint16>::max()) {
        throw ComRangeError();
    }
    // Only what differs from the device's present state is sent: a device
    // that was opened with these settings is not asked again (a
    // pseudo-terminal refuses parity and data bits once open).
    const auto apply = [this](bool same, const auto& set) {
        if (same) {
            return;
        }
        // errno is reset so LastError reports only this call; if it reports nothing, an
        // invalid-argument error is used.
        errno = 0;
        if (!set()) {
            const int error = native::LastError();
            raise(7, error ? error : native::InvalidArgumentError());
        }
    };
    apply(m_serial.baudRate() == BaudRateValue(m_baudRate),
          [this] { return m_serial.setBaudRate(BaudRateValue(m_baudRate)); });
    apply(m_serial.dataBits() == qtDataBits(m_dataBits),
          [this] { return m_serial.setDataBits(qtDataBits(m_dataBits)); });
    apply(m_serial.parity() == qtParity(m_parity.Bits()),
          [this] { return m_serial.setParity(qtParity(m_parity.Bits())); });
    apply(m_serial.stopBits() == qtStopBits(m_stopBits),
          [this] { return m_serial.setStopBits(qtStopBits(m_stopBits)); });
    // The extras go through the native handle after the basic settings; a nonzero result is the
    // system's error number.
    if (const int error = native::ApplyExtras(Handle(), lineExtras())) {
        raise(7, error);
    }
}

void TSerialPort::ApplyTimeouts()
{
    if (!m_connected) {
        return;
    }
    // Transfers keep to the time-outs themselves; only values the device
    // could not take are refused.
    for (const int value : {m_timeouts.ReadInterval(), m_timeouts.ReadTotalMultiplier(),
                            m_timeouts.ReadTotalConstant(), m_timeouts.WriteTotalMultiplier(),
                            m_timeouts.WriteTotalConstant()}) {
        // -1 is allowed because totalDeadline reads it as "largest"; the values themselves are
        // read when each request starts.
        if (value < -1) {
            throw ComRangeError();
        }
    }
}

void TSerialPort::ApplyQueueSizes()
{
    if (!m_connected) {
        return;
    }
    if (const int error =
            native::SetQueueSizes(Handle(), m_buffer.InputSize(), m_buffer.OutputSize())) {
        // The driver queue sizes are set first; a failure leaves QSerialPort's buffer size
        // unchanged.
        raise(9, error);
    }
    // What has been received and not yet read is held up to the input size;
    // beyond it the driver keeps the rest.
    m_serial.setReadBufferSize(m_buffer.InputSize());
}

void TSerialPort::ApplySettings()
{
    // Each of these returns at once while closed; Open calls this after marking the port
    // connected.
    ApplyLineSettings();
    ApplyTimeouts();
    ApplyQueueSizes();
}

// ---- opening and closing ---------------------------------------------------

void TSerialPort::OpenDevice()
{
    const QString device = DeviceName();
    // The device name is read again at each open, so a changed setting or override applies on the
    // next Open.
    m_serial.setPortName(device);
    // The line settings go in before opening, so the device starts with them.
    pushSerialSettings();
    errno = 0;
    if (!m_serial.open(QIODevice::ReadWrite)) {
        // The error is taken from errno first, then from a native probe of the device. Failing
        // both, QSerialPort's own error decides between EACCES and EIO.
        int error = native::LastError();
        if (error == 0) {
            error = native::ProbeOpen(device);
        }
        if (error == 0) {
            error = m_serial.error() == QSerialPort::PermissionError ? EACCES : EIO;
        }
        m_serial.clearError();
        throw EComPort::Create(1, error);
    }
}

void TSerialPort::CloseDevice()
{
    if (m_serial.isOpen()) {
        m_serial.close();
    }
    m_serial.clearError();
}

void TSerialPort::Open()
{
    if (m_connected) {
        return;
    }
    // OpenDevice throws before any state changes, so a failed open leaves the port as it was.
    OpenDevice();
    m_connected = true;
    // Failure flags, error baselines and the event-character scan start afresh for the new
    // connection.
    m_deviceFailed = false;
    m_lastDeviceError = 0;
    m_errorMemory = {};
    m_scannedForEventChar = 0;
    try {
        ApplySettings();
    } catch (...) {
        // A failed apply closes the device again, so the object never stays half-open.
        CloseDevice();
        m_connected = false;
        throw;
    }
    // The driver counts line errors since it was loaded; the first LastErrors
    // must report only those that came after this open.
    TComErrors before;
    native::TakeLineErrors(Handle(), m_errorMemory, before);
    // The event thread exists only when events were asked for; the handlers forwarding QSerialPort
    // signals check m_threadCreated for that reason.
    if (m_events) {
        if (m_syncMethod == TSyncMethod::smWindowSync) {
            m_window = std::make_unique<QObject>();
            m_window->setObjectName(QStringLiteral("SerialPortWindow"));
        }
        // The thread receives the window's raw pointer, so the window must outlive it;
        // stopEventThread releases them in that order.
        m_eventThread = std::make_unique<TComThread>(*this, EventMaskFor(m_events), m_window.get());
        m_threadCreated = true;
    }
    if (m_onOpen) {
        m_onOpen(*this);
    }
}

void TSerialPort::stopEventThread()
{
    if (m_threadCreated) {
        // The thread object is destroyed before the window it was given.
        m_eventThread.reset(); // status the stop and waits for the thread
        m_threadCreated = false;
        m_window.reset();
    }
}

void TSerialPort::Close()
{
    if (!m_connected) {
        return;
    }
    // AbortAllAsync raises when not connected, so it must run before m_connected is cleared; the
    // thread stops before the device closes under it.
    AbortAllAsync();
    stopEventThread();
    CloseDevice();
    m_connected = false;
    if (m_onClose) {
        m_onClose(*this);
    }
}

bool TSerialPort::ShowSetupDialog(QWidget* parent)
{
    TSerialFrm dialog(*this, parent);
    // True only when the dialog was accepted.
    return dialog.exec() == QDialog::Accepted;
}

// ---- queries and line control ---------------------------------------------

int TSerialPort::InputCount()
{
    if (!m_connected) {
        raise(10, native::InvalidHandleError());
    }
    int driver = 0;
    if (const int error = native::InputQueue(Handle(), driver)) {
        raise(10, error);
    }
    // Bytes already in QSerialPort's buffer plus bytes the driver still holds; for example, 10 and
    // 5 give 15.
    return static_cast<int>(m_serial.bytesAvailable()) + driver;
}

int TSerialPort::OutputCount()
{
    if (!m_connected) {
        raise(10, native::InvalidHandleError());
    }
    int driver = 0;
    if (const int error = native::OutputQueue(Handle(), driver)) {
        raise(10, error);
    }
    return static_cast<int>(m_serial.bytesToWrite()) + driver;
}

TModemSignals TSerialPort::ModemSignals()
{
    if (!m_connected) {
        raise(11, native::InvalidHandleError());
    }
    TModemSignals status;
    if (const int error = native::ModemLines(Handle(), status)) {
        raise(11, error);
    }
    return status;
}

quint8 TSerialPort::StateFlags()
{
    if (!m_connected) {
        raise(10, native::InvalidHandleError());
    }
    quint8 flags = 0;
    if (const int error = native::HoldState(Handle(), lineExtras(), flags)) {
        raise(10, error);
    }
    return flags;
}

TComErrors TSerialPort::LastErrors()
{
    if (!m_connected) {
        raise(10, native::InvalidHandleError());
    }
    TComErrors errors;
    if (const int error = native::TakeLineErrors(Handle(), m_errorMemory, errors)) {
        raise(10, error);
    }
    // A device failure seen by onErrorOccurred is reported as ceIO once and then forgotten.
    if (m_deviceFailed) {
        errors |= TComError::ceIO;
        m_deviceFailed = false;
    }
    // Parity errors are hidden while parity checking is off.
    if (!m_parity.Check()) {
        errors &= ~TComErrors(TComError::ceRxParity);
    }
    return errors;
}

void TSerialPort::SetDTR(bool onOff)
{
    if (!m_connected) {
        raise(12, native::InvalidHandleError());
    }
    if (const int error = native::SetDtr(Handle(), onOff)) {
        raise(12, error);
    }
}

void TSerialPort::SetRTS(bool onOff)
{
    if (!m_connected) {
        raise(12, native::InvalidHandleError());
    }
    if (const int error = native::SetRts(Handle(), onOff)) {
        raise(12, error);
    }
}

void TSerialPort::SetXonXoff(bool onOff)
{
    if (!m_connected) {
        raise(12, native::InvalidHandleError());
    }
    if (const int error = native::SetXonXoff(Handle(), onOff)) {
        raise(12, error);
    }
}

void TSerialPort::SetBreak(bool onOff)
{
    if (!m_connected) {
        raise(12, native::InvalidHandleError());
    }
    if (const int error = native::SetBreak(Handle(), onOff)) {
        raise(12, error);
    }
}

void TSerialPort::ClearBuffer(bool input, bool output)
{
    if (!m_connected) {
        raise(5, native::InvalidHandleError());
    }
    QSerialPort::Directions directions;
    if (input) {
        directions |= QSerialPort::Input;
    }
    if (output) {
        directions |= QSerialPort::Output;
    }
    // With neither direction asked for, nothing is cleared and nothing fails.
    if (directions && !m_serial.clear(directions)) {
        raise(5, m_lastDeviceError ? m_lastDeviceError : native::LastError());
    }
    if (input) {
        // Bytes already scanned for the event character are gone, so scanning restarts at the
        // queue's start.
        m_scannedForEventChar = 0;
    }
}

void TSerialPort::TransmitChar(char ch)
{
    if (!m_connected) {
        raise(13, native::InvalidHandleError());
    }
    if (const int error = native::TransmitChar(Handle(), ch)) {
        raise(13, error);
    }
}

// ---- transfers -------------------------------------------------------------

void TSerialPort::startRequest(TAsync& request, TOperationKind kind, qint64 count)
{
    // A request last used on another port is first removed from that port's pending list.
    if (request.Port && request.Port != this) {
        request.Port->ForgetAsync(&request);
    }
    request.Kind = kind;
    request.Overlapped = TOverlapped{};
    request.Overlapped.Completed = false;
    request.Overlapped.Requested = count;
    request.Overlapped.SinceLastByte.start();
    // Restarting a request already pending here does not add it a second time.
    if (std::find(m_pending.begin(), m_pending.end(), &request) == m_pending.end()) {
        m_pending.push_back(&request);
    }
    request.Port = this;
}

void TSerialPort::ForgetAsync(TAsync* asyncPtr)
{
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), asyncPtr), m_pending.end());
    asyncPtr->Port = nullptr;
}

int TSerialPort::WriteAsync(const char* buffer, int count, TAsync* asyncPtr)
{
    if (!asyncPtr) {
        throw EComPort::CreateNoWinCode(4);
    }
    if (!m_connected) {
        raise(2, native::InvalidHandleError());
    }
    if (count < 0) {
        raise(2, native::InvalidArgumentError());
    }
    startRequest(*asyncPtr, TOperationKind::okWrite, count);
    TOverlapped& overlapped = asyncPtr->Overlapped;
    overlapped.Deadline =
        totalDeadline(m_timeouts.WriteTotalMultiplier(), m_timeouts.WriteTotalConstant(), count);
    // A short write counts as failure: the request is forgotten and marked completed before
    // raising.
    if (count > 0 && m_serial.write(buffer, count) != count) {
        ForgetAsync(asyncPtr);
        overlapped.Completed = true;
        raise(2, m_lastDeviceError ? m_lastDeviceError : EIO);
    }
    m_outputTotal += count;
    // WriteEnd is the running total after this request's last byte. Example: a total of 100 before
    // 20 bytes gives WriteEnd 120.
    overlapped.WriteEnd = m_outputTotal;
    m_serial.flush(); // hands the driver what it takes now
    raiseOnDeviceError(2);
    progressWrite(*asyncPtr);
    // The return value is what the driver had taken by now, which may be less than count.
    return static_cast<int>(overlapped.Transferred);
}

int TSerialPort::WriteStrAsync(const QByteArray& str, TAsync* asyncPtr)
{
    return WriteAsync(str.constData(), static_cast<int>(str.size()), asyncPtr);
}

int TSerialPort::ReadAsync(char* buffer, int count, TAsync* asyncPtr)
{
    if (!asyncPtr) {
        throw EComPort::CreateNoWinCode(4);
    }
    if (!m_connected) {
        raise(3, native::InvalidHandleError());
    }
    if (count < 0) {
        raise(3, native::InvalidArgumentError());
    }
    startRequest(*asyncPtr, TOperationKind::okRead, count);
    TOverlapped& overlapped = asyncPtr->Overlapped;
    overlapped.Target = buffer;
    overlapped.ReadInterval = m_timeouts.ReadInterval();
    // Three cases follow. An interval of -1 with both totals 0 returns at once with what is
    // queued. Totals of 0 alone set no total limit, leaving only the interval. Otherwise the total
    // applies: multiplier 2, constant 100 and 50 bytes give 200 ms.
    const bool atOnce = m_timeouts.ReadInterval() == -1 && m_timeouts.ReadTotalMultiplier() == 0 &&
                        m_timeouts.ReadTotalConstant() == 0;
    if (atOnce) {
        overlapped.Deadline = QDeadlineTimer(0);
    } else if (m_timeouts.ReadTotalMultiplier() == 0 && m_timeouts.ReadTotalConstant() == 0) {
        overlapped.Deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    } else {
        overlapped.Deadline =
            totalDeadline(m_timeouts.ReadTotalMultiplier(), m_timeouts.ReadTotalConstant(), count);
    }
    // Bytes already queued are taken at once; device errors are checked after that.
    progressRead(*asyncPtr);
    raiseOnDeviceError(3);
    return static_cast<int>(overlapped.Transferred);
}

int TSerialPort::ReadStrAsync(QByteArray& str, int count, TAsync* asyncPtr)
{
    if (count < 1) {
        raise(3, native::InvalidArgumentError());
    }
    str.resize(count);
    ReadAsync(str.data(), count, asyncPtr);
    // A short pause lets more bytes arrive before one more attempt to fill the request.
    WaitMilliseconds(20, false);
    if (!asyncPtr->Overlapped.Completed) {
        progressRead(*asyncPtr);
    }
    return static_cast<int>(asyncPtr->Overlapped.Transferred);
}

void TSerialPort::pullFromDevice()
{
    for (;;) {
        int driver = 0;
        // Stops when the driver reports nothing waiting, or when its queue cannot be read.
        if (native::InputQueue(Handle(), driver) != 0 || driver <= 0) {
            return;
        }
        const qint64 before = m_serial.bytesAvailable();
        // A zero wait only moves what the driver holds into QSerialPort's buffer; its time-out is
        // not a failure and is cleared.
        m_serial.waitForReadyRead(0);
        if (m_serial.error() == QSerialPort::TimeoutError) {
            m_serial.clearError();
        }
        if (m_serial.bytesAvailable() == before) {
            return; // the port's queue is full or the device failed
        }
    }
}

qint64 TSerialPort::takeQueued(char* target, qint64 maximum, qint64& consumed)
{
    consumed = 0;
    if (maximum <= 0) {
        return 0;
    }
    if (m_serial.bytesAvailable() < maximum) {
        pullFromDevice();
    }
    const qint64 read = m_serial.read(target, maximum);
    if (read <= 0) {
        return 0;
    }
    consumed = read;
    // The scan position moves back with the bytes removed, so onReadyRead does not rescan them.
    m_scannedForEventChar = std::max<qint64>(0, m_scannedForEventChar - read);
    if (!m_discardNull) {
        return read;
    }
    // Example: 8 bytes read with 2 NULs give consumed 8 and a return of 6. Keeping the two apart
    // lets progressRead go on after a chunk made only of NULs.
    char* const end = std::remove(target, target + read, '\0');
    return end - target;
}

bool TSerialPort::progressRead(TAsync& request)
{
    TOverlapped& overlapped = request.Overlapped;
    if (overlapped.Completed) {
        return true;
    }
    while (overlapped.Transferred < overlapped.Requested && m_connected) {
        qint64 consumed = 0;
        const qint64 kept = takeQueued(overlapped.Target + overlapped.Transferred,
                                       overlapped.Requested - overlapped.Transferred, consumed);
        if (consumed == 0) {
            // Nothing more was read now; completion is decided below.
            break;
        }
        overlapped.Transferred += kept;
        overlapped.SinceLastByte.restart();
    }
    // The interval ends a read only after its first byte. Example: with interval 50, a 60 ms pause
    // after some bytes completes the request with what it has.
    const bool intervalPassed = overlapped.ReadInterval > 0 && overlapped.Transferred > 0 &&
                                overlapped.SinceLastByte.hasExpired(overlapped.ReadInterval);
    if (overlapped.Transferred == overlapped.Requested || overlapped.Aborted ||
        overlapped.Deadline.hasExpired() || intervalPassed) {
        overlapped.Completed = true;
    }
    return overlapped.Completed;
}

bool TSerialPort::progressWrite(TAsync& request)
{
    TOverlapped& overlapped = request.Overlapped;
    if (overlapped.Completed) {
        return true;
    }
    // Bytes handed to the driver so far. Example: total 120 with 5 still in QSerialPort gives 115,
    // so a request ending at 120 has 5 outstanding and 15 of 20 transferred.
    const qint64 delivered = m_outputTotal - m_serial.bytesToWrite();
    const qint64 outstanding =
        std::clamp<qint64>(overlapped.WriteEnd - delivered, 0, overlapped.Requested);
    overlapped.Transferred = overlapped.Requested - outstanding;
    if (outstanding == 0 || overlapped.Aborted || overlapped.Deadline.hasExpired()) {
        overlapped.Completed = true;
    }
    return overlapped.Completed;
}

bool TSerialPort::progress(TAsync& request)
{
    return request.Kind == TOperationKind::okWrite ? progressWrite(request) : progressRead(request);
}

int TSerialPort::WaitForAsync(TAsync* asyncPtr)
{
    if (!asyncPtr) {
        throw EComPort::CreateNoWinCode(4);
    }
    const int code = asyncPtr->Kind == TOperationKind::okWrite ? 2 : 3;
    // A request pending on another port cannot be waited for here unless it has already completed.
    if (asyncPtr->Port != this && !asyncPtr->Overlapped.Completed) {
        raise(code, native::InvalidArgumentError());
    }
    while (!progress(*asyncPtr)) {
        if (!m_connected) {
            ForgetAsync(asyncPtr);
            raise(code, native::InvalidHandleError());
        }
        const qint64 remaining = asyncPtr->Overlapped.Deadline.remainingTime();
        // Waits in slices of at most 50 ms. A Forever deadline reports a negative remaining time,
        // which becomes a 50 ms slice.
        const int slice = static_cast<int>(remaining < 0 ? 50 : std::min<qint64>(remaining, 50));
        if (asyncPtr->Kind == TOperationKind::okWrite) {
            m_serial.waitForBytesWritten(slice);
        } else {
            m_serial.waitForReadyRead(slice);
        }
        try {
            raiseOnDeviceError(code);
        } catch (...) {
            ForgetAsync(asyncPtr);
            // On a device failure the request is marked completed and removed before the exception
            // leaves.
            asyncPtr->Overlapped.Completed = true;
            throw;
        }
    }
    ForgetAsync(asyncPtr);
    return static_cast<int>(asyncPtr->Overlapped.Transferred);
}

bool TSerialPort::IsAsyncCompleted(TAsync* asyncPtr)
{
    if (!asyncPtr) {
        throw EComPort::CreateNoWinCode(4);
    }
    if (asyncPtr->Overlapped.Completed) {
        return true;
    }
    if (!m_connected) {
        raise(6, native::InvalidHandleError());
    }
    if (asyncPtr->Kind == TOperationKind::okWrite) {
        // Flushing lets the driver take queued bytes, so write progress can advance without a
        // wait.
        m_serial.flush();
    }
    if (isDeviceFailure(m_serial.error())) {
        raise(6, m_lastDeviceError ? m_lastDeviceError : EIO);
    }
    return progress(*asyncPtr);
}

void TSerialPort::AbortAllAsync()
{
    if (!m_connected) {
        raise(5, native::InvalidHandleError());
    }
    bool writesPending = false;
    for (TAsync* request : m_pending) {
        // Each request is progressed first, so one that has just finished keeps its result instead
        // of being marked aborted.
        progress(*request);
        if (!request->Overlapped.Completed) {
            writesPending = writesPending || request->Kind == TOperationKind::okWrite;
            request->Overlapped.Aborted = true;
            request->Overlapped.Completed = true;
        }
        request->Port = nullptr;
    }
    m_pending.clear();
    // Bytes of an aborted write that the driver has not taken are dropped.
    if (writesPending && !m_serial.clear(QSerialPort::Output)) {
        raise(5, m_lastDeviceError ? m_lastDeviceError : native::LastError());
    }
    if (writesPending) {
        // After the output queue is cleared, the running total restarts, so later WriteEnd values
        // count from the emptied queue.
        m_outputTotal = 0;
    }
}

int TSerialPort::Write(const char* buffer, int count)
{
    PAsync request = CreateAsyncRequest();
    try {
        WriteAsync(buffer, count, request.get());
        const int written = WaitForAsync(request.get());
        // The request is freed on both the normal and the failing path.
        FreeAsyncRequest(request);
        return written;
    } catch (...) {
        FreeAsyncRequest(request);
        throw;
    }
}

int TSerialPort::WriteStr(const QByteArray& str)
{
    return Write(str.constData(), static_cast<int>(str.size()));
}

int TSerialPort::Read(char* buffer, int count)
{
    PAsync request = CreateAsyncRequest();
    try {
        ReadAsync(buffer, count, request.get());
        const int read = WaitForAsync(request.get());
        FreeAsyncRequest(request);
        return read;
    } catch (...) {
        FreeAsyncRequest(request);
        throw;
    }
}

int TSerialPort::ReadStr(QByteArray& str, int count)
{
    PAsync request = CreateAsyncRequest();
    try {
        ReadStrAsync(str, count, request.get());
        const int read = WaitForAsync(request.get());
        FreeAsyncRequest(request);
        // The string is cut to the bytes actually read; on failure it is emptied.
        str.truncate(read);
        return read;
    } catch (...) {
        FreeAsyncRequest(request);
        str.clear();
        throw;
    }
}

// ---- events ----------------------------------------------------------------

void TSerialPort::onReadyRead()
{
    // Events are forwarded only when Open created the event thread.
    if (!m_threadCreated) {
        return;
    }
    unsigned bits = EventBits::RxChar;
    const qint64 available = m_serial.bytesAvailable();
    // Only bytes not scanned in earlier calls are searched for the event character;
    // m_scannedForEventChar marks how far scanning has gone.
    if (m_events.testFlag(TEvent::evRxFlag) && available > m_scannedForEventChar) {
        const QByteArray queued = m_serial.peek(available);
        if (queued.indexOf(m_eventChar, m_scannedForEventChar) >= 0) {
            bits |= EventBits::RxFlag;
        }
        m_scannedForEventChar = available;
    }
    // Set at 80 % of the input size: with 1000, it takes 800 buffered bytes.
    if (available * 10 >= static_cast<qint64>(m_buffer.InputSize()) * 8) {
        bits |= EventBits::Rx80Full;
    }
    m_eventThread->Notify(bits);
}

void TSerialPort::onBytesWritten()
{
    // Reported only once QSerialPort holds nothing more to send.
    if (m_threadCreated && m_serial.bytesToWrite() == 0) {
        m_eventThread->Notify(TComThread::TxWatch);
    }
}

void TSerialPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (!isDeviceFailure(error)) {
        return;
    }
    const int number = native::LastError();
    // The errno is recorded for later raises, EIO when none is set; LastErrors reads
    // m_deviceFailed once as ceIO.
    m_lastDeviceError = number ? number : EIO;
    m_deviceFailed = true;
    if (m_threadCreated) {
        m_eventThread->Notify(EventBits::Err);
    }
}

TSerialPort::EventArguments TSerialPort::ReadEventArguments(unsigned mask)
{
    EventArguments arguments;
    // Each query runs only when a handler will use its result; the queries raise when the port is
    // closed.
    if ((mask & EventBits::RxChar) && m_onRxChar) {
        arguments.inputCount = InputCount();
    }
    if ((mask & (EventBits::Cts | EventBits::Dsr | EventBits::Rlsd)) &&
        (m_onCTSChange || m_onDSRChange || m_onRLSDChange)) {
        arguments.modem = ModemSignals();
    }
    if ((mask & EventBits::Err) && m_onError) {
        arguments.errors = LastErrors();
    }
    return arguments;
}

void TSerialPort::DispatchEvents(unsigned mask)
{
    // Reads the arguments and dispatches in one step; the two-argument form takes arguments
    // already read.
    DispatchEvents(mask, ReadEventArguments(mask));
}

void TSerialPort::DispatchEvents(unsigned mask, const EventArguments& arguments)
{
    // Handlers run in this fixed order, each only when its bit is set and a handler is assigned.
    if ((mask & EventBits::RxChar) && m_onRxChar) {
        m_onRxChar(*this, arguments.inputCount);
    }
    if ((mask & EventBits::TxEmpty) && m_onTxEmpty) {
        m_onTxEmpty(*this);
    }
    if ((mask & EventBits::Break) && m_onBreak) {
        m_onBreak(*this);
    }
    if ((mask & EventBits::Ring) && m_onRing) {
        m_onRing(*this);
    }
    if ((mask & EventBits::Cts) && m_onCTSChange) {
        m_onCTSChange(*this, arguments.modem.testFlag(TModemSignal::msCTS));
    }
    if ((mask & EventBits::Dsr) && m_onDSRChange) {
        m_onDSRChange(*this, arguments.modem.testFlag(TModemSignal::msDSR));
    }
    if ((mask & EventBits::RxFlag) && m_onRxFlag) {
        m_onRxFlag(*this);
    }
    if ((mask & EventBits::Rlsd) && m_onRLSDChange) {
        m_onRLSDChange(*this, arguments.modem.testFlag(TModemSignal::msRLSD));
    }
    if ((mask & EventBits::Err) && m_onError) {
        m_onError(*this, arguments.errors);
    }
    if ((mask & EventBits::Rx80Full) && m_onRx80Full) {
        m_onRx80Full(*this);
    }
}

} // namespace kv
