#pragma once

#include <QString>

namespace kv {

// The command-line option that sets the supervisor password, for installers:
// the program never creates a first password itself.
inline const QString SetSupervisorPasswordOption = QStringLiteral("--set-supervisor-password");

// Asks twice (reading input without echo when it is a terminal, prompting
// on output) for the password of kind and stores it; an empty answer means
// no password. Returns the exit status.
int SetPasswordFromTerminal(const QString& kind, int input, int output);

// Runs the option on the controlling terminal (standard input when there is
// none). Returns the exit status.
int RunSetSupervisorPassword();

} // namespace kv
