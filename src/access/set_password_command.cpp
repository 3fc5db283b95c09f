#include "set_password_command.h"

#include "config/settings_store.h"
#include "core/errors.h"
#include "password_hash.h"
#include "password_store.h"

#include <cstdio>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {

#ifndef _WIN32

namespace {

constexpr int MaxPasswordLength = 8; // what the password window's fields take

void say(int terminal, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(terminal, bytes.constData() + written,
                                  static_cast<size_t>(bytes.size() - written));
        if (n <= 0) {
            return;
        }
        written += n;
    }
}

// Turns echo off for its lifetime when the descriptor is a terminal.
class EchoOff
{
public:
    explicit EchoOff(int terminal) : m_terminal(terminal)
    {
        if (::tcgetattr(terminal, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ICANON;
            m_active = ::tcsetattr(terminal, TCSANOW, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_active) {
            ::tcsetattr(m_terminal, TCSANOW, &m_saved);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_terminal;
    termios m_saved{};
    bool m_active = false;
};

// One line without its end; nothing at end of input.
std::optional<QString> readLine(int terminal)
{
    QByteArray line;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(terminal, &c, 1);
        if (n <= 0) {
            if (line.isEmpty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        line.append(c);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return QString::fromUtf8(line);
}

std::optional<QString> askHidden(int input, int output, const QString& prompt)
{
    say(output, prompt);
    std::optional<QString> answer;
    {
        const EchoOff quiet(input);
        answer = readLine(input);
    }
    say(output, QStringLiteral("\n"));
    return answer;
}

} // namespace

int SetPasswordFromTerminal(const QString& kind, int input, int output)
{
    const int terminal = output;
    const std::optional<QString> first =
        askHidden(input, output,
                  QStringLiteral("New %1 password (at most %2 characters, empty for none): ")
                      .arg(kind)
                      .arg(MaxPasswordLength));
    if (!first) {
        say(terminal, QStringLiteral("No password was given; nothing was changed.\n"));
        return 1;
    }
    if (first->size() > MaxPasswordLength) {
        say(terminal, QStringLiteral("The password is longer than %1 characters; nothing was "
                                     "changed.\n")
                          .arg(MaxPasswordLength));
        return 1;
    }
    const std::optional<QString> second =
        askHidden(input, output, QStringLiteral("Re-enter the new %1 password: ").arg(kind));
    if (!second || *second != *first) {
        say(terminal, QStringLiteral("New Passwords Do Not Match; nothing was changed.\n"));
        return 1;
    }
    try {
        QString failure;
        if (!StorePassword(kind, first->isEmpty() ? NoPassword : *first, &failure)) {
            say(terminal,
                failure + QStringLiteral("\nThe %1 password was not changed.\n").arg(kind));
            return 1;
        }
    } catch (const Error& error) {
        say(terminal, error.message() + QStringLiteral("\n"));
        return 1;
    }
    say(terminal, first->isEmpty()
                      ? QStringLiteral("The %1 password is now empty (no password).\n").arg(kind)
                      : QStringLiteral("The %1 password was stored.\n").arg(kind));
    return 0;
}

int RunSetSupervisorPassword()
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int status = tty >= 0 ? SetPasswordFromTerminal(QStringLiteral("Supervisor"), tty, tty)
                                : SetPasswordFromTerminal(QStringLiteral("Supervisor"),
                                                          STDIN_FILENO, STDERR_FILENO);
    if (tty >= 0) {
        ::close(tty);
    }
    return status;
}

#else

// The hidden terminal prompt is only written for POSIX terminals so far.
int SetPasswordFromTerminal(const QString&, int, int)
{
    std::fputs("Setting a password from the command line is not available on Windows yet.\n",
               stderr);
    return 1;
}

int RunSetSupervisorPassword()
{
    return SetPasswordFromTerminal(QStringLiteral("Supervisor"), 0, 2);
}

#endif

} // namespace kv
