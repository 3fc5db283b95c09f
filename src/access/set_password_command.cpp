#include "set_password_command.h"

#include "config/settings_store.h"
#include "core/errors.h"
#include "password_hash.h"
#include "password_store.h"
#include "terminal_prompt.h"

#include <cstdio>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kv {

#ifndef _WIN32

int SetPasswordFromTerminal(const QString& kind, int input, int output)
{
    const int terminal = output;
    const std::optional<QString> first =
        AskHidden(input, output,
                  QStringLiteral("New %1 password (at most %2 characters, empty for none): ")
                      .arg(kind)
                      .arg(MaxPasswordLength));
    if (!first) {
        SayOnTerminal(terminal, QStringLiteral("No password was given; nothing was changed.\n"));
        return 1;
    }
    if (first->size() > MaxPasswordLength) {
        SayOnTerminal(terminal,
                      QStringLiteral("The password is longer than %1 characters; nothing was "
                                     "changed.\n")
                          .arg(MaxPasswordLength));
        return 1;
    }
    const std::optional<QString> second =
        AskHidden(input, output, QStringLiteral("Re-enter the new %1 password: ").arg(kind));
    if (!second || *second != *first) {
        SayOnTerminal(terminal,
                      QStringLiteral("New Passwords Do Not Match; nothing was changed.\n"));
        return 1;
    }
    try {
        QString failure;
        if (!StorePassword(kind, first->isEmpty() ? NoPassword : *first, &failure)) {
            SayOnTerminal(terminal,
                          failure +
                              QStringLiteral("\nThe %1 password was not changed.\n").arg(kind));
            return 1;
        }
    } catch (const Error& error) {
        SayOnTerminal(terminal, error.message() + QStringLiteral("\n"));
        return 1;
    }
    if (first->isEmpty()) {
        SayOnTerminal(terminal,
                      QStringLiteral("The %1 password is now empty (no password).\n").arg(kind));
    } else if (*first == NoPassword) {
        SayOnTerminal(terminal,
                      QStringLiteral("\"%1\" stands for no password: the %2 password is now empty "
                                     "(no password).\n")
                          .arg(NoPassword, kind));
    } else {
        SayOnTerminal(terminal, QStringLiteral("The %1 password was stored.\n").arg(kind));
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
