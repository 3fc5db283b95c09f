/*
 * Implements the kv::native line operations twice, chosen when compiling: over the Win32
 * communications API on a HANDLE, and over termios and ioctl on a file descriptor. Every function
 * returns 0 or the platform's error number (GetLastError or errno) instead of throwing. On Unix,
 * ApplyExtras refuses any setting the driver cannot express, and several LineExtras fields have no
 * effect. On Linux, TakeLineErrors compares the driver's interrupt counters with those it kept in
 * ErrorMemory on the previous call, so the first call only records them.
 */
#include "native_line.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#endif
#endif

namespace kv::native {

#ifdef Q_OS_WIN

namespace {
// Handle is a qintptr, wide enough to carry a HANDLE; this casts it back.
HANDLE h(Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}
// Wraps EscapeCommFunction so that every modem-line setter returns 0 or the Win32 error.
int escape(Handle handle, DWORD function)
{
    return EscapeCommFunction(h(handle), function) ? 0 : static_cast<int>(GetLastError());
}
} // namespace

int LastError()
{
    return static_cast<int>(GetLastError());
}

int InvalidHandleError()
{
    return ERROR_INVALID_HANDLE;
}

int InvalidArgumentError()
{
    return ERROR_INVALID_PARAMETER;
}

int ApplyExtras(Handle handle, const LineExtras& x)
{
    // The current state is read first, so the baud rate and byte framing already set through Qt
    // stay as they are; only the extra fields below are overwritten.
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(h(handle), &dcb)) {
        return LastError();
    }
    dcb.fBinary = TRUE;
    dcb.fNull = x.discardNull;
    dcb.EvtChar = x.eventChar;
    dcb.XonChar = x.xonChar;
    dcb.XoffChar = x.xoffChar;
    // XonLim and XoffLim are 16-bit, so a limit above 65535 is cut down by the cast.
    dcb.XonLim = static_cast<WORD>(x.xonLimit);
    dcb.XoffLim = static_cast<WORD>(x.xoffLimit);
    dcb.fOutxCtsFlow = x.outCtsFlow;
    dcb.fOutxDsrFlow = x.outDsrFlow;
    // The enum's integer value indexes these tables, so its enumerators must run 0, 1, 2 (and 3
    // for RTS) in this order.
    static constexpr DWORD dtr[] = {DTR_CONTROL_DISABLE, DTR_CONTROL_ENABLE, DTR_CONTROL_HANDSHAKE};
    static constexpr DWORD rts[] = {RTS_CONTROL_DISABLE, RTS_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE,
                                    RTS_CONTROL_TOGGLE};
    dcb.fDtrControl = dtr[static_cast<int>(x.controlDtr)];
    dcb.fRtsControl = rts[static_cast<int>(x.controlRts)];
    dcb.fOutX = x.xonXoffOut;
    dcb.fInX = x.xonXoffIn;
    dcb.fDsrSensitivity = x.dsrSensitivity;
    dcb.fTXContinueOnXoff = x.txContinueOnXoff;
    dcb.fParity = x.parityCheck;
    // A replacement character is used only while parity checking is on, whatever parityReplace
    // says.
    dcb.fErrorChar = x.parityCheck && x.parityReplace;
    dcb.ErrorChar = x.replaceChar;
    return SetCommState(h(handle), &dcb) ? 0 : LastError();
}

int InputQueue(Handle handle, int& count)
{
    DWORD errors = 0;
    COMSTAT stat{};
    // ClearCommError also clears the device's pending error flags, so this query, OutputQueue and
    // HoldState consume errors that TakeLineErrors would otherwise report.
    if (!ClearCommError(h(handle), &errors, &stat)) {
        return LastError();
    }
    count = static_cast<int>(stat.cbInQue);
    return 0;
}

int OutputQueue(Handle handle, int& count)
{
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h(handle), &errors, &stat)) {
        return LastError();
    }
    count = static_cast<int>(stat.cbOutQue);
    return 0;
}

int ModemLines(Handle handle, TModemSignals& status)
{
    DWORD lines = 0;
    if (!GetCommModemStatus(h(handle), &lines)) {
        return LastError();
    }
    // Reset first, so a signal that is off leaves its flag clear instead of keeping an old value.
    status = {};
    status.setFlag(TModemSignal::msCTS, (lines & MS_CTS_ON) != 0);
    status.setFlag(TModemSignal::msDSR, (lines & MS_DSR_ON) != 0);
    status.setFlag(TModemSignal::msRing, (lines & MS_RING_ON) != 0);
    status.setFlag(TModemSignal::msRLSD, (lines & MS_RLSD_ON) != 0);
    return 0;
}

int SetDtr(Handle handle, bool on)
{
    return escape(handle, on ? SETDTR : CLRDTR);
}
int SetRts(Handle handle, bool on)
{
    return escape(handle, on ? SETRTS : CLRRTS);
}
int SetBreak(Handle handle, bool on)
{
    return escape(handle, on ? SETBREAK : CLRBREAK);
}
int SetXonXoff(Handle handle, bool on)
{
    // SETXON and SETXOFF make transmission behave as if XON or XOFF had been received; they send
    // nothing.
    return escape(handle, on ? SETXON : SETXOFF);
}

int TransmitChar(Handle handle, char ch)
{
    // TransmitCommChar puts the byte ahead of any output already waiting.
    return TransmitCommChar(h(handle), ch) ? 0 : LastError();
}

int SetQueueSizes(Handle handle, int input, int output)
{
    return SetupComm(h(handle), static_cast<DWORD>(input), static_cast<DWORD>(output))
               ? 0
               : LastError();
}

int Purge(Handle handle)
{
    // Aborts pending reads and writes and empties both driver buffers in one call.
    return PurgeComm(h(handle), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)
               ? 0
               : LastError();
}

// ErrorMemory goes unused on Windows, because ClearCommError itself reports the errors since its
// previous call.
int TakeLineErrors(Handle handle, ErrorMemory&, TComErrors& errors)
{
    DWORD flags = 0;
    COMSTAT stat{};
    if (!ClearCommError(h(handle), &flags, &stat)) {
        return LastError();
    }
    errors = {};
    errors.setFlag(TComError::ceFrame, flags & CE_FRAME);
    errors.setFlag(TComError::ceRxParity, flags & CE_RXPARITY);
    errors.setFlag(TComError::ceOverrun, flags & CE_OVERRUN);
    errors.setFlag(TComError::ceBreak, flags & CE_BREAK);
    errors.setFlag(TComError::ceIO, flags & CE_IOE);
    errors.setFlag(TComError::ceMode, flags & CE_MODE);
    errors.setFlag(TComError::ceRxOver, flags & CE_RXOVER);
    errors.setFlag(TComError::ceTxFull, flags & CE_TXFULL);
    return 0;
}

int HoldState(Handle handle, const LineExtras&, quint8& flags)
{
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h(handle), &errors, &stat)) {
        return LastError();
    }
    // The bits are 1 CTS hold, 2 DSR hold, 4 RLSD hold, 8 XOFF hold, 16 XOFF sent, 32 EOF and 64
    // immediate character; for example, waiting on CTS after sending XOFF gives 1 | 16 = 17.
    flags = static_cast<quint8>((stat.fCtsHold ? 1 : 0) | (stat.fDsrHold ? 2 : 0) |
                                (stat.fRlsdHold ? 4 : 0) | (stat.fXoffHold ? 8 : 0) |
                                (stat.fXoffSent ? 16 : 0) | (stat.fEof ? 32 : 0) |
                                (stat.fTxim ? 64 : 0));
    return 0;
}

int ProbeOpen(const QString& device)
{
    // The device namespace prefix lets names such as COM12 be opened, not only COM1 to COM9.
    const QString path = QStringLiteral("\\\\.\\") + device;
    // Share mode 0 asks for exclusive access, so the probe fails with the same error Qt met while
    // another handle holds the port.
    HANDLE probe =
        CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    // The handle is closed at once; the probe only finds out whether opening works.
    CloseHandle(probe);
    return 0;
}

#else // Unix

namespace {
// On Unix the Handle holds the file descriptor itself.
int fd(Handle handle)
{
    return static_cast<int>(handle);
}
// Maps a -1 result to errno and any other result to 0.
int check(int result)
{
    return result == -1 ? errno : 0;
}
// TIOCMBIS raises and TIOCMBIC lowers the lines in the mask given.
int modemBit(Handle handle, int bit, bool on)
{
    return check(::ioctl(fd(handle), on ? TIOCMBIS : TIOCMBIC, &bit));
}
// These errors come from a device with no modem control lines, such as a pseudo-terminal.
bool noModemLines(int error)
{
    return error == ENOTTY || error == EINVAL;
}
} // namespace

int LastError()
{
    return errno;
}

int InvalidHandleError()
{
    return EBADF;
}

int InvalidArgumentError()
{
    return EINVAL;
}

int ApplyExtras(Handle handle, const LineExtras& x)
{
    // Unix serial drivers know no DSR/DTR handshaking, no DSR sensitivity and
    // no RTS raised only while sending: refuse rather than pretend.
    if (x.outDsrFlow || x.dsrSensitivity || x.controlDtr == TDTRFlowControl::dtrHandshake ||
        x.controlRts == TRTSFlowControl::rtsToggle) {
        return EINVAL;
    }
    // Bytes with a parity error can only be read as NUL here.
    if (x.parityCheck && x.parityReplace && x.replaceChar != 0) {
        return EINVAL;
    }
    // Read, change and write back, so the speed and framing that Qt set are kept.
    termios tio{};
    if (::tcgetattr(fd(handle), &tio) == -1) {
        return errno;
    }
    tio.c_cc[VSTART] = static_cast<cc_t>(x.xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(x.xoffChar);
    // Every input flag this function owns is cleared first, so an option turned off in the extras
    // really goes off; IXANY, IGNPAR and PARMRK always end up cleared. The XON/XOFF limits,
    // txContinueOnXoff, discardNull and eventChar have no counterpart here and are ignored.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    if (x.xonXoffOut) {
        tio.c_iflag |= IXON;
    }
    if (x.xonXoffIn) {
        tio.c_iflag |= IXOFF;
    }
    if (x.parityCheck) {
        tio.c_iflag |= INPCK;
    }
#ifdef CRTSCTS
    // CRTSCTS covers both directions, so CTS output flow or RTS handshaking alone turns on both.
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (x.outCtsFlow || x.controlRts == TRTSFlowControl::rtsHandshake) {
        tio.c_cflag |= CRTSCTS;
    }
#endif
    // TCSANOW applies the settings at once, without waiting for pending output to drain.
    if (::tcsetattr(fd(handle), TCSANOW, &tio) == -1) {
        return errno;
    }
    // A line the device does not have is off already.
    if (x.controlDtr != TDTRFlowControl::dtrHandshake) {
        const bool on = x.controlDtr == TDTRFlowControl::dtrEnable;
        const int error = modemBit(handle, TIOCM_DTR, on);
        // Lowering a line the device does not have counts as success, but raising it fails. For
        // example, dtrDisable on a pseudo-terminal gets ENOTTY, which is ignored.
        if (error && (on || !noModemLines(error))) {
            return error;
        }
    }
    // With rtsHandshake the driver drives RTS through CRTSCTS, so only enable and disable set the
    // bit by hand.
    if (x.controlRts == TRTSFlowControl::rtsEnable || x.controlRts == TRTSFlowControl::rtsDisable) {
        const bool on = x.controlRts == TRTSFlowControl::rtsEnable;
        const int error = modemBit(handle, TIOCM_RTS, on);
        if (error && (on || !noModemLines(error))) {
            return error;
        }
    }
    return 0;
}

int InputQueue(Handle handle, int& count)
{
    // FIONREAD gives the number of bytes waiting to be read.
    return check(::ioctl(fd(handle), FIONREAD, &count));
}

int OutputQueue(Handle handle, int& count)
{
    // TIOCOUTQ gives the number of bytes written but not yet sent.
    return check(::ioctl(fd(handle), TIOCOUTQ, &count));
}

int ModemLines(Handle handle, TModemSignals& status)
{
    int bits = 0;
    if (::ioctl(fd(handle), TIOCMGET, &bits) == -1) {
        return errno;
    }
    status = {};
    // Carrier detect (TIOCM_CAR) is reported as RLSD.
    status.setFlag(TModemSignal::msCTS, bits & TIOCM_CTS);
    status.setFlag(TModemSignal::msDSR, bits & TIOCM_DSR);
    status.setFlag(TModemSignal::msRing, bits & TIOCM_RNG);
    status.setFlag(TModemSignal::msRLSD, bits & TIOCM_CAR);
    return 0;
}

int SetDtr(Handle handle, bool on)
{
    return modemBit(handle, TIOCM_DTR, on);
}
int SetRts(Handle handle, bool on)
{
    return modemBit(handle, TIOCM_RTS, on);
}

int SetBreak(Handle handle, bool on)
{
    // The break lasts until cleared by a second call, unlike a timed tcsendbreak.
    return check(::ioctl(fd(handle), on ? TIOCSBRK : TIOCCBRK));
}

int SetXonXoff(Handle handle, bool on)
{
    // TCOOFF suspends output and TCOON resumes it.
    return check(::tcflow(fd(handle), on ? TCOON : TCOOFF));
}

int TransmitChar(Handle handle, char ch)
{
    // Straight to the driver, ahead of what the port still holds for writing.
    const ssize_t written = ::write(fd(handle), &ch, 1);
    if (written == 1) {
        return 0;
    }
    // A write that took no byte without an error is reported as EAGAIN, so the caller still sees a
    // failure.
    return written == -1 ? errno : EAGAIN;
}

int SetQueueSizes(Handle handle, int input, int output)
{
    // The driver's queues have a fixed size here; only nonsense is refused.
    if (input <= 0 || output <= 0) {
        return EINVAL;
    }
    // The ioctl only checks that the descriptor is still usable, so a closed handle still reports
    // its error.
    int pending = 0;
    return check(::ioctl(fd(handle), TIOCOUTQ, &pending));
}

int Purge(Handle handle)
{
    return check(::tcflush(fd(handle), TCIOFLUSH));
}

int TakeLineErrors(Handle handle, ErrorMemory& memory, TComErrors& errors)
{
    errors = {};
    int pending = 0;
    // The handle is checked first, so a bad descriptor gives its error instead of an empty set of
    // errors.
    if (::ioctl(fd(handle), TIOCOUTQ, &pending) == -1) {
        return errno;
    }
#ifdef Q_OS_LINUX
    serial_icounter_struct counters{};
    if (::ioctl(fd(handle), TIOCGICOUNT, &counters) == -1) {
        // A device without line-status counters (a pseudo-terminal) has no line errors.
        return noModemLines(errno) ? 0 : errno;
    }
    // The first call (valid false) reports nothing and only stores the counters. A later call
    // flags each counter that changed; for example, frame 3 then 5 sets ceFrame. ceIO, ceMode and
    // ceTxFull are never set on Unix.
    if (memory.valid) {
        errors.setFlag(TComError::ceFrame, counters.frame != memory.frame);
        errors.setFlag(TComError::ceRxParity, counters.parity != memory.parity);
        errors.setFlag(TComError::ceOverrun, counters.overrun != memory.overrun);
        errors.setFlag(TComError::ceBreak, counters.brk != memory.brk);
        errors.setFlag(TComError::ceRxOver, counters.buf_overrun != memory.bufOverrun);
    }
    memory = {true,         counters.frame,      counters.parity, counters.overrun,
              counters.brk, counters.buf_overrun};
#else
    Q_UNUSED(memory);
#endif
    return 0;
}

int HoldState(Handle handle, const LineExtras& extras, quint8& flags)
{
    flags = 0;
    int pending = 0;
    if (::ioctl(fd(handle), TIOCOUTQ, &pending) == -1) {
        return errno;
    }
    // Only a wait for CTS is visible on Unix; the driver keeps its XON/XOFF state to itself.
    if (extras.outCtsFlow && pending > 0) {
        TModemSignals status;
        const int error = ModemLines(handle, status);
        if (error) {
            return error;
        }
        if (!status.testFlag(TModemSignal::msCTS)) {
            flags |= 1;
        }
    }
    return 0;
}

int ProbeOpen(const QString& device)
{
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting for carrier.
    const int probe = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe == -1) {
        return errno;
    }
    ::close(probe);
    return 0;
}

#endif

} // namespace kv::native
