#pragma once

#include "core/errors.h"

namespace kv {

// A refusal by the platform's serial device. Code 1..14; WinCode is the
// platform's error number, or -1 when the failure has none.
class EComPort : public Error
{
public:
    static EComPort Create(int code, int winCode);
    static EComPort CreateNoWinCode(int code);

    int Code() const noexcept { return m_code; }
    int WinCode() const noexcept { return m_winCode; }

    // The same refusal told in other words.
    EComPort reworded(const QString& message) const { return EComPort(message, m_code, m_winCode); }

    // The text of a code, without the platform number.
    static QString CodeText(int code);

private:
    EComPort(const QString& message, int code, int winCode);

    int m_code;
    int m_winCode;
};

// What an operator can do about a port the system refused to open: for a
// refusal of access, the group whose members may use serial ports; empty for
// any other reason.
QString SerialAccessAdvice(const EComPort& error);

// A setting outside the range the device accepts (queue size, time-out).
class ComRangeError : public Error
{
public:
    ComRangeError() : Error(QStringLiteral("Range check error")) {}
};

} // namespace kv
