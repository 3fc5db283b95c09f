/*
 * Decides from the command line alone which mode a start runs, before any display or database is
 * needed, and supplies the help, version and refusal texts. ChooseStartMode tests the mode options
 * in a fixed order of precedence. It then passes the arguments to the chosen mode's own checker:
 * this file's for backup and the normal start, other modules' for operators and audits. A
 * non-empty problem from that checker turns the choice into Refused. The window-system table lets
 * the normal start accept the options that the application object removes itself.
 */
#include "start_mode.h"

#include "access/add_operator_command.h"
#include "access/set_password_command.h"
#include "audit_command.h"
#include "operator_command.h"
#include "core/version.h"
#include "hq/head_office_command.h"

#include <array>
#include <cstdio>

namespace kv {

namespace {

// The window system's own options, which the application object takes out of
// the arguments itself; the normal start accepts them.
struct WindowOption
{
    const char* name;
    // True when the option needs a value, given either after "=" or as the next argument.
    bool takesValue;
};

// Searched by exact name after optionName has stripped the dashes, so "-style", "--style" and
// "--style=fusion" all find the "style" entry.
constexpr std::array<WindowOption, 15> WindowOptions = {{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qmljsdebugger", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
}};

// The option's name without its one or two dashes and without "=value".
QString optionName(const QString& argument)
{
    // Example: "--geometry=800x600" loses two dashes to give "geometry=800x600", and the part
    // before the first "=" is "geometry"; "-reverse" loses one dash to give "reverse".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

const WindowOption* findWindowOption(const QString& argument)
{
    const QString name = optionName(argument);
    for (const WindowOption& option : WindowOptions) {
        if (name == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

bool isOption(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
}

// The server for the run: an argument that contains "IP" anywhere, as the
// connection reads it.
bool isServerArgument(const QString& argument)
{
    // Unlike the add-operator parser, any position counts, so an argument such as "xIPy" is taken
    // as a server here.
    return argument.contains(QLatin1String("IP"));
}

// Exact, case-sensitive comparison against each name.
bool isAny(const QString& argument, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (argument == QLatin1String(name)) {
            return true;
        }
    }
    return false;
}

// The normal start takes "TEST", the server for the run and the window system's options.
QString problemOfWindowStart(const QStringList& arguments)
{
    // Starts at 1 to skip the program itself; "TEST" is accepted at any position, not only first.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("TEST") || isServerArgument(argument)) {
            continue;
        }
        // isOption needs at least one character after the dash, so a lone "-" is reported as an
        // unexpected argument.
        if (!isOption(argument)) {
            return QStringLiteral("Unexpected argument: %1").arg(argument);
        }
        const WindowOption* option = findWindowOption(argument);
        if (!option) {
            return QStringLiteral("Unknown option: %1").arg(argument);
        }
        // Example: "-platform offscreen" consumes "offscreen" as its value, while
        // "-platform=offscreen" carries it and consumes nothing; a value-taking option given last
        // is refused.
        if (option->takesValue && !argument.contains(QLatin1Char('='))) {
            if (i + 1 >= arguments.size()) {
                return QStringLiteral("The option %1 needs a value.").arg(argument);
            }
            // The value is consumed without any check, so it may start with a dash or look like a
            // server argument.
            ++i;
        }
    }
    return {};
}

// --backup FOLDER and --restore FILE take the server for the run and nothing else.
QString problemOfBackup(const QStringList& arguments)
{
    // Counts every --backup and --restore together, so "--backup a --restore b" is refused as two
    // modes.
    qsizetype modes = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The argument after each mode option is skipped whatever it is, so in "--backup IPhost"
        // the "IPhost" is the folder, not the server; a mode option given last simply ends the
        // loop.
        if (isAny(argument, {"--backup", "--restore"})) {
            ++modes;
            ++i; // its folder or file; the command itself checks that one is there
            continue;
        }
        if (!isServerArgument(argument)) {
            return isOption(argument) ? QStringLiteral("Unknown option: %1").arg(argument)
                                      : QStringLiteral("Unexpected argument: %1").arg(argument);
        }
    }
    if (modes > 1) {
        return QStringLiteral("Give one --backup or one --restore.");
    }
    return {};
}

} // namespace

StartChoice ChooseStartMode(const QStringList& arguments)
{
    // The program is dropped, and each contains test below looks for an exact whole argument
    // anywhere in the rest.
    const QStringList given = arguments.mid(1);
    // Help wins over every other mode, so "--backup X --help" shows the usage instead of backing
    // up; --version comes next.
    if (given.contains(QLatin1String("--help")) || given.contains(QLatin1String("-h"))) {
        return {StartMode::Help, {}};
    }
    if (given.contains(QLatin1String("--version"))) {
        return {StartMode::Version, {}};
    }
    if (given.contains(SetSupervisorPasswordOption)) {
        // given holds only the user's arguments, so a size of 1 means the option stands alone.
        if (given.size() != 1) {
            return {StartMode::Refused,
                    QStringLiteral("%1 takes no other argument.").arg(SetSupervisorPasswordOption)};
        }
        return {StartMode::SetSupervisorPassword, {}};
    }
    // IsHeadOfficeCommand receives the full list, program included.
    if (IsHeadOfficeCommand(arguments)) {
        return {StartMode::HeadOffice, {}};
    }
    // Matched by hand because contains cannot find the "--report=KIND" form as a whole argument.
    for (const QString& argument : given) {
        if (argument == QLatin1String("--report") ||
            argument.startsWith(QLatin1String("--report="))) {
            return {StartMode::Report, {}};
        }
    }
    // From here the mode's own checker decides; its problem text, empty on success, is carried in
    // the choice and turns the mode into Refused when it is not empty.
    if (given.contains(AddOperatorOption)) {
        const QString problem = AddOperatorArgumentsProblem(arguments);
        return {problem.isEmpty() ? StartMode::AddOperator : StartMode::Refused, problem};
    }
    if (given.contains(QLatin1String("--verify-audit")) ||
        given.contains(QLatin1String("--audit-head"))) {
        const QString problem = AuditArgumentsProblem(arguments);
        return {problem.isEmpty() ? StartMode::Audit : StartMode::Refused, problem};
    }
    if (given.contains(QLatin1String("--backup")) || given.contains(QLatin1String("--restore"))) {
        const QString problem = problemOfBackup(arguments);
        return {problem.isEmpty() ? StartMode::BackupOrRestore : StartMode::Refused, problem};
    }
    // With no mode option present, the normal start's checker handles everything and refuses any
    // argument it does not know. A misspelt mode such as "--bakup" therefore ends with status 2
    // instead of opening windows.
    const QString problem = problemOfWindowStart(arguments);
    return {problem.isEmpty() ? StartMode::Windows : StartMode::Refused, problem};
}

QString VersionText()
{
    // The number comes from ProgramVersion and is not written here.
    return QStringLiteral("kelvamoran %1").arg(ProgramVersion());
}

QString UsageText()
{
    // RefuseArguments appends this whole text after every refusal's problem.
    return QStringLiteral(
        "Usage:\n"
        "  kelvamoran [TEST] [IP<address>]\n"
        "  kelvamoran --report goods|client|truck|item|crossings --from YYYY-MM-DD\n"
        "             --to YYYY-MM-DD [--client NAME [--product NAME]] [--summary]\n"
        "             [--unweighed] [--csv FILE] [--pdf FILE]\n"
        "             [--site NAME|all] [IP<address>]\n"
        "  kelvamoran --backup FOLDER [IP<address>]\n"
        "  kelvamoran --restore FILE [IP<address>]\n"
        "  kelvamoran --site-publish [IP<address>]\n"
        "  kelvamoran --hq-add-site NAME --conninfo CONNINFO [IP<address>]\n"
        "  kelvamoran --hq-sites [IP<address>]\n"
        "  kelvamoran --hq-remove-site NAME [IP<address>]\n"
        "  kelvamoran --set-supervisor-password\n"
        "  kelvamoran --add-operator NAME --level Operator|Supervisor|Manager [IP<address>]\n"
        "  kelvamoran --verify-audit [--head HASH] [IP<address>]\n"
        "  kelvamoran --audit-head [IP<address>]\n"
        "  kelvamoran --help | --version\n"
        "\n"
        "Weighbridge and Waste Management. Without a mode the program opens its windows.\n"
        "\n"
        "Arguments of the normal start:\n"
        "  TEST           as the first argument: wait 5 seconds with the splash window shown\n"
        "  IP<address>    use the database server at <address> for this run only\n"
        "                 (also taken by --report, --backup, --restore and the audit modes)\n"
        "  The window system's options (-platform NAME, -style NAME, -geometry WxH+X+Y, ...)\n"
        "  are taken as well.\n"
        "\n"
        "Modes (no window, no display needed):\n"
        "  --report KIND  write a report of tickets (goods, client, truck) or of item sales\n"
        "                 (item) between --from and --to, both included, to --csv FILE\n"
        "                 and/or --pdf FILE; --client NAME (the client report needs it) and\n"
        "                 --product NAME narrow the client report; --summary leaves out the\n"
        "                 single tickets; crossings lists the vehicles that crossed the\n"
        "                 scales, --unweighed only those no ticket was saved for; at a head office --site NAME reports one site's\n"
        "                 tickets and --site all every site's, each with its own totals\n"
        "  --backup FOLDER\n"
        "                 write every table into FOLDER/<table>.bak (FOLDER is created)\n"
        "  --restore FILE restore one table from FILE, in one transaction\n"
        "  --site-publish at a site, as the owner of its tables: offer them to a head\n"
        "                 office (a publication) and say what the server needs for it\n"
        "  --hq-add-site NAME --conninfo CONNINFO\n"
        "                 at the head office, as a superuser: copy the site's tickets into\n"
        "                 the database kelvamoran_site_NAME and keep them up to date\n"
        "                 (CONNINFO: the site's server, as libpq reads it)\n"
        "  --hq-sites     each site of the head office, its replication state and how\n"
        "                 long ago it was last heard from\n"
        "  --hq-remove-site NAME\n"
        "                 stop gathering the site's tickets and drop its database\n"
        "  --set-supervisor-password\n"
        "                 ask twice for the supervisor password (empty for none) and store it\n"
        "  --add-operator NAME --level LEVEL\n"
        "                 add an operator who may sign in: its password is read from\n"
        "                 standard input (twice and without echo on a terminal)\n"
        "  --verify-audit recompute the hash of every audit event and print \"N events, chain\n"
        "                 intact, last hash H\", or name the first event that does not hold;\n"
        "                 --head HASH also checks that HASH (printed by --audit-head\n"
        "                 earlier) is still in the chain\n"
        "  --audit-head   print the hash of the last audit event, to keep outside the\n"
        "                 database\n"
        "  --help         show this text\n"
        "  --version      show the version\n"
        "\n"
        "Environment:\n"
        "  KELVAMORAN_SETTINGS          the settings file (default\n"
        "                               ~/.config/Kelvamoran/settings.json)\n"
        "  KELVAMORAN_PDF_DIR           write every printout as a PDF file into this folder\n"
        "  KELVAMORAN_EXIT_AFTER_START  end as soon as the main window is up; messages go to\n"
        "                               standard error and questions are answered No\n"
        "  QT_QPA_PLATFORM              the window system (offscreen: no display)\n"
        "\n"
        "Exit status:\n"
        "  normal start  0 ended with a working database; 2 nothing connected at start;\n"
        "                3 ran and ended without a database; 4 connected, but its tables\n"
        "                could not be created or read\n"
        "  --report      0 every file written; 1 a file, the database or the report failed;\n"
        "                2 arguments the report cannot honour\n"
        "  --backup, --restore\n"
        "                0 done; 1 any failure (connection, a table, a file);\n"
        "                2 no folder or file named; 4 done, but values had to be changed\n"
        "                (each change is listed on standard error)\n"
        "  --site-publish, --hq-add-site, --hq-sites, --hq-remove-site\n"
        "                0 done; 1 failed (no connection, a refusal of a server);\n"
        "                2 arguments the command does not take\n"
        "  --set-supervisor-password\n"
        "                0 stored; 1 nothing changed\n"
        "  --add-operator\n"
        "                0 added; 1 not added (no password, the name is taken, no\n"
        "                connection); 2 arguments the command does not take\n"
        "  --verify-audit, --audit-head\n"
        "                0 intact (or the hash printed); 1 the chain does not hold, the\n"
        "                given hash is not in it, or the database could not be read\n"
        "  any mode      2 an unknown option or an argument no mode takes\n");
}

int RefuseArguments(const QString& problem)
{
    // The problem goes on its own line, followed by the whole usage text, on standard error;
    // qPrintable converts both to the local 8-bit encoding for fprintf. Returning the status lets
    // callers end with a single return, as RunAddOperatorCommand does.
    std::fprintf(stderr, "%s\n%s", qPrintable(problem), qPrintable(UsageText()));
    return ExitBadArguments;
}

} // namespace kv
