#include "terminal_prompt.h"

#ifndef _WIN32
#include <csignal>
#include <iterator>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {

#ifndef _WIN32

namespace {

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

} // namespace

void SayOnTerminal(int terminal, const QString& text)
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

std::optional<QString> AskHidden(int input, int output, const QString& prompt)
{
    std::optional<QString> answer;
    {
        // Echo goes off before the prompt shows, so nothing typed at it is seen.
        const EchoOff quiet(input);
        SayOnTerminal(output, prompt);
        answer = readLine(input);
    }
    SayOnTerminal(output, QStringLiteral("\n"));
    return answer;
}

#else

void SayOnTerminal(int, const QString&) {}

std::optional<QString> AskHidden(int, int, const QString&)
{
    return std::nullopt;
}

#endif

} // namespace kv
