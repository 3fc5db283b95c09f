#include "set_password_command.h"

#include "config/settings_store.h"
#include "core/errors.h"
#include "password_hash.h"
#include "password_store.h"

#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {

#ifndef _WIN32

namespace {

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

// The terminal mode to put back should the program be stopped by a signal
// while echo is off (Ctrl-C at the prompt): plain values a handler may use.
volatile std::sig_atomic_t g_restoreTerminal = -1;
termios g_restoreMode{};
constexpr int StopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void restoreTerminalAndStop(int signal)
{
    const int terminal = g_restoreTerminal;
    if (terminal >= 0) {
        ::tcsetattr(terminal, TCSANOW, &g_restoreMode);
    }
    // Dies of the signal as it would have without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns echo off for its lifetime when the descriptor is a terminal, and
// turns it back on should a signal stop the program meanwhile.
class EchoOff
{
public:
    explicit EchoOff(int terminal) : m_terminal(terminal)
    {
        if (::tcgetattr(terminal, &m_saved) != 0) {
            return;
        }
        g_restoreMode = m_saved;
        g_restoreTerminal = terminal;
        struct sigaction restore
        {
        };
        restore.sa_handler = restoreTerminalAndStop;
        ::sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
            ::sigaction(StopSignals[i], &restore, &m_previous[i]);
        }
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ICANON;
        m_active = ::tcsetattr(terminal, TCSANOW, &quiet) == 0;
        m_handlers = true;
    }
    ~EchoOff()
    {
        if (m_active) {
            ::tcsetattr(m_terminal, TCSANOW, &m_saved);
        }
        if (m_handlers) {
            for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
                ::sigaction(StopSignals[i], &m_previous[i], nullptr);
            }
            g_restoreTerminal = -1;
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_terminal;
    termios m_saved{};
    struct sigaction m_previous[std::size(StopSignals)]{};
    bool m_active = false;
    bool m_handlers = false;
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
    std::optional<QString> answer;
    {
        // Echo goes off before the prompt shows, so nothing typed at it is seen.
        const EchoOff quiet(input);
        say(output, prompt);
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
    if (first->isEmpty()) {
        say(terminal, QStringLiteral("The %1 password is now empty (no password).\n").arg(kind));
    } else if (*first == NoPassword) {
        say(terminal, QStringLiteral("\"%1\" stands for no password: the %2 password is now empty "
                                     "(no password).\n")
                          .arg(NoPassword, kind));
    } else {
        say(terminal, QStringLiteral("The %1 password was stored.\n").arg(kind));
    }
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
