/*
 * Runs the add-operator mode without any window: the command line is checked, a database session
 * is opened from the program name and any server argument, and the operator is then added from the
 * terminal. All checking lives in parse, which serves both AddOperatorArgumentsProblem (used when
 * the start mode is chosen) and RunAddOperatorCommand, so both refuse exactly the same arguments.
 */
#include "operator_command.h"

#include "access/add_operator_command.h"
#include "command_line_session.h"
#include "core/access_level.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "start_mode.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace kv {

namespace {

bool isServerArgument(const QString& argument)
{
    // Only an argument that begins with "IP" counts as the server here.
    return argument.startsWith(QLatin1String("IP"));
}

struct OperatorArguments
{
    QString name;
    QString level;
    QStringList connection; // the program and any server argument
    QString problem;
};

// Example: ["prog", "--add-operator", "clerk", "--level", "Manager", "IPhost"] gives name "clerk",
// level "Manager" and connection ["prog", "IPhost"]. Any other argument stops parsing at once with
// its problem.
OperatorArguments parse(const QStringList& arguments)
{
    OperatorArguments parsed;
    parsed.connection.append(arguments.value(0));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == AddOperatorOption || argument == QLatin1String("--level")) {
            // A following argument that begins with "--" is taken as the next option, not as the
            // value, so "--level --add-operator" reports that --level needs a value; a value with
            // a single dash is accepted.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                parsed.problem = QStringLiteral("%1 needs a value.").arg(argument);
                return parsed;
            }
            (argument == AddOperatorOption ? parsed.name : parsed.level) = arguments.at(++i);
            continue;
        }
        if (isServerArgument(argument)) {
            parsed.connection.append(argument);
            continue;
        }
        parsed.problem = argument.startsWith(QLatin1Char('-'))
                             ? QStringLiteral("Unknown option: %1").arg(argument)
                             : QStringLiteral("Unexpected argument: %1").arg(argument);
        return parsed;
    }
    // The level is checked before the name, so when both are wrong only the level's problem is
    // reported.
    if (!AccessLevelFromName(parsed.level)) {
        parsed.problem = QStringLiteral("%1 needs --level Operator, Supervisor or Manager.")
                             .arg(AddOperatorOption);
    } else if (const QString problem = OperatorRegister::NameProblem(parsed.name);
               !problem.isEmpty()) {
        parsed.problem = problem;
    }
    return parsed;
}

} // namespace

QString AddOperatorArgumentsProblem(const QStringList& arguments)
{
    return parse(arguments).problem;
}

int RunAddOperatorCommand(int& argc, char** argv)
{
    // The application object must exist before QCoreApplication::arguments can be read; it is a
    // console one, so no display is needed.
    QCoreApplication app(argc, argv);
    const OperatorArguments parsed = parse(QCoreApplication::arguments());
    if (!parsed.problem.isEmpty()) {
        return RefuseArguments(parsed.problem);
    }
    QTextStream err(stderr);
    const std::unique_ptr<Database> database = OpenCommandLineSession(parsed.connection);
    if (!database) {
        err << "No connection to the database could be made; nobody was added.\n";
        return 1;
    }
    // Anything thrown while adding ends with status 1 and a message on standard error instead of
    // leaving the program.
    try {
        return AddOperatorFromTerminal(*database, parsed.name, parsed.level, 0, 2);
    } catch (const std::exception& error) {
        err << "The operator was not added: " << ExceptionText(error) << '\n';
        return 1;
    }
}

} // namespace kv
