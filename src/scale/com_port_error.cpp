#include "com_port_error.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace kv {

namespace {

constexpr std::array<const char*, 14> CodeTexts = {
    "Unable to open com port",
    "WriteFile function failed",
    "ReadFile function failed",
    "Invalid Async parameter",
    "PurgeComm function failed",
    "Unable to get async status",
    "SetCommState function failed",
    "SetCommTimeouts failed",
    "SetupComm function failed",
    "ClearCommError function failed",
    "GetCommModemStatus function failed",
    "EscapeCommFunction function failed",
    "TransmitCommChar function failed",
    "Cannot set SyncMethod while connected",
};

} // namespace

QString EComPort::CodeText(int code)
{
    if (code < 1 || code > static_cast<int>(CodeTexts.size())) {
        return {};
    }
    // The texts are 8-bit strings taken as they stand.
    return QString::fromLatin1(CodeTexts[static_cast<std::size_t>(code - 1)]);
}

EComPort::EComPort(const QString& message, int code, int winCode)
    : Error(message), m_code(code), m_winCode(winCode)
{}

EComPort EComPort::Create(int code, int winCode)
{
#ifdef Q_OS_WIN
    return EComPort(CodeText(code) + QStringLiteral(" (win error code: %1)").arg(winCode), code,
                    winCode);
#else
    // Here the number is the system's errno; its text says what to check.
    return EComPort(CodeText(code) + QStringLiteral(" (%1, error %2)")
                                         .arg(QString::fromLocal8Bit(std::strerror(winCode)))
                                         .arg(winCode),
                    code, winCode);
#endif
}

EComPort EComPort::CreateNoWinCode(int code)
{
    return EComPort(CodeText(code), code, -1);
}

QString SerialAccessAdvice(const EComPort& error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(error);
    return {};
#else
    if (error.Code() != 1 || (error.WinCode() != EACCES && error.WinCode() != EPERM)) {
        return {};
    }
    // Debian gives serial devices to the group dialout; a new member must log in again.
    return QStringLiteral("This user may not use the serial port. Add the user to the group "
                          "dialout (sudo adduser USER dialout) and log in again.");
#endif
}

} // namespace kv
