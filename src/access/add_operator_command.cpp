/*
 * Adds an operator from the command line through the same SaveOperatorEdit rules as the operators
 * window, reading the password from the given input descriptor and writing every answer to output.
 * It refuses an unknown level name and a name already registered. The exit status is 0 when saved,
 * 2 for a bad level and 1 otherwise.
 */
#include "add_operator_command.h"

#include "core/access_level.h"
#include "db/operator_register.h"
#include "operator_edit.h"
#include "terminal_prompt.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kv {

int AddOperatorFromTerminal(Database& database, const QString& name, const QString& level,
                            int input, int output)
{
    const std::optional<AccessLevel> chosen = AccessLevelFromName(level);
    if (!chosen) {
        SayOnTerminal(output, QStringLiteral("The level is Operator, Supervisor or Manager, not "
                                             "\"%1\"; nobody was added.\n")
                                  .arg(level));
        return 2;
    }
    OperatorEdit edit;
    edit.name = name;
    edit.level = *chosen;
#ifndef _WIN32
    const bool terminal = ::isatty(input) == 1;
#else
    const bool terminal = false;
#endif
    const std::optional<QString> first =
        AskHidden(input, output, QStringLiteral("Password for %1: ").arg(name));
    if (!first || first->isEmpty()) {
        SayOnTerminal(output, QStringLiteral("No password was given; nobody was added.\n"));
        return 1;
    }
    edit.password = *first;
    edit.reentered = *first;
    // Off a terminal, the single password read is also copied into reentered, so the match check
    // passes. On a terminal the second prompt decides, and a failed read leaves an empty string,
    // which never matches the non-empty first one.
    if (terminal) {
        const std::optional<QString> second =
            AskHidden(input, output, QStringLiteral("Re-enter the password: "));
        edit.reentered = second.value_or(QString());
    }
    OperatorRegister operators(database);
    // SaveOperatorEdit would change an existing operator rather than refuse it, so the duplicate
    // is caught here.
    if (operators.find(name)) {
        SayOnTerminal(output, QStringLiteral("There is already an operator named \"%1\"; nobody "
                                             "was added.\n")
                                  .arg(name));
        return 1;
    }
    const OperatorEditResult result = SaveOperatorEdit(operators, edit);
    SayOnTerminal(output, result.message + QLatin1Char('\n'));
    return result.saved ? 0 : 1;
}

} // namespace kv
