/*
 * Runs the head office's command-line commands. parse checks the arguments and yields one command
 * with its name, connection string and optional IP<address> argument. RunHeadOfficeCommand then
 * opens a session through the caller's opener and hands the work to the head office functions. The
 * exit code is 0 on success, Failed when a step fails or throws, and BadArguments when the
 * arguments are refused.
 */
#include "head_office_command.h"

#include "core/errors.h"
#include "db/database.h"
#include "head_office.h"
#include "site_publication.h"

#include <cstdio>

namespace kv {

namespace {

constexpr int Failed = 1;
constexpr int BadArguments = 2;

// The four command switches; IsHeadOfficeCommand and parse both recognise commands only by this
// list.
const QStringList Commands{QStringLiteral("--site-publish"), QStringLiteral("--hq-add-site"),
                           QStringLiteral("--hq-sites"), QStringLiteral("--hq-remove-site")};

void say(FILE* stream, const QString& text)
{
    // qPrintable converts to the local 8-bit encoding, and each message gets its own newline.
    std::fprintf(stream, "%s\n", qPrintable(text));
}

// Prints the reason, then the usage line, and always yields BadArguments.
int refuse(const QString& reason)
{
    say(stderr, reason);
    say(stderr, QStringLiteral("usage: kelvamoran --site-publish | --hq-add-site NAME --conninfo "
                               "CONNINFO | --hq-sites | --hq-remove-site NAME  [IP<address>]"));
    return BadArguments;
}

struct Parsed
{
    QString command;
    QString name;
    QString conninfo;
    QStringList server; // "IP..." arguments
    QString problem;
};

Parsed parse(const QStringList& arguments)
{
    Parsed parsed;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Consumes the following argument whatever it looks like, so --hq-remove-site --hq-sites
        // takes --hq-sites as the name; at the end of the list it records a problem instead.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) {
                parsed.problem = QStringLiteral("%1 needs a value.").arg(argument);
                return {};
            }
            return arguments.at(++i);
        };
        if (Commands.contains(argument)) {
            // A second command switch ends parsing at once with a problem.
            if (!parsed.command.isEmpty()) {
                parsed.problem = QStringLiteral("Give one command at a time.");
                return parsed;
            }
            parsed.command = argument;
            if (argument == QLatin1String("--hq-add-site") ||
                argument == QLatin1String("--hq-remove-site")) {
                parsed.name = value();
            }
        } else if (argument == QLatin1String("--conninfo")) {
            if (!parsed.conninfo.isEmpty()) {
                parsed.problem = QStringLiteral("--conninfo is given more than once.");
                return parsed;
            }
            parsed.conninfo = value();
        } else if (argument.startsWith(QLatin1String("IP")) && argument.size() > 2) {
            parsed.server.append(argument);
        } else {
            // Never echoed whole: a stray argument may be part of a connection string.
            parsed.problem = argument.startsWith(QLatin1Char('-'))
                                 ? QStringLiteral("Unknown option: %1").arg(argument)
                                 : QStringLiteral("Unexpected argument.");
        }
        // Parsing stops at the first problem, so only that one is reported.
        if (!parsed.problem.isEmpty()) {
            return parsed;
        }
    }
    // Only the first of these checks that fails is reported; a missing command is left for the
    // caller to refuse.
    if (parsed.command == QLatin1String("--hq-add-site") && parsed.conninfo.isEmpty()) {
        parsed.problem =
            QStringLiteral("--hq-add-site needs --conninfo with the site's connection.");
    } else if (parsed.command != QLatin1String("--hq-add-site") && !parsed.conninfo.isEmpty()) {
        parsed.problem = QStringLiteral("--conninfo goes with --hq-add-site only.");
    } else if (parsed.server.size() > 1) {
        parsed.problem = QStringLiteral("Name the server once (IP<address>).");
    }
    return parsed;
}

// Whole seconds up to 119, then whole minutes up to 119, then hours, truncating: 150 gives 2 min,
// 7199 gives 119 min and 7200 gives 2 h.
QString silenceText(qint64 seconds)
{
    if (seconds < 0) {
        return QStringLiteral("never heard from");
    }
    if (seconds < 120) {
        return QStringLiteral("last heard %1 s ago").arg(seconds);
    }
    if (seconds < 7200) {
        return QStringLiteral("last heard %1 min ago").arg(seconds / 60);
    }
    return QStringLiteral("last heard %1 h ago").arg(seconds / 3600);
}

} // namespace

bool IsHeadOfficeCommand(const QStringList& arguments)
{
    // Any argument after the program name counts, even one standing where a value goes.
    for (const QString& argument : arguments.mid(1)) {
        if (Commands.contains(argument)) {
            return true;
        }
    }
    return false;
}

int RunHeadOfficeCommand(const QStringList& arguments, const HeadOfficeSessionOpener& openSession)
{
    const Parsed parsed = parse(arguments);
    if (!parsed.problem.isEmpty()) {
        return refuse(parsed.problem);
    }
    if (parsed.command.isEmpty()) {
        return refuse(QStringLiteral("No command given."));
    }
    try {
        // A setting the connection cannot read (a port that is no number) is a failure
        // told like any other, not an end of the program.
        const std::unique_ptr<Database> db =
            openSession(QStringList{arguments.value(0)} + parsed.server);
        if (!db) {
            say(stderr, QStringLiteral("No connection to the database."));
            return Failed;
        }
        if (parsed.command == QLatin1String("--site-publish")) {
            say(stdout, PublishSite(*db));
        } else if (parsed.command == QLatin1String("--hq-add-site")) {
            AddSite(*db, parsed.name, parsed.conninfo);
            say(stdout, QStringLiteral("Site %1 added: its tickets are copied to the head office, "
                                       "then kept up to date.")
                            .arg(parsed.name));
        } else if (parsed.command == QLatin1String("--hq-sites")) {
            const std::vector<SiteState> states = SiteStates(*db);
            if (states.empty()) {
                say(stdout, QStringLiteral("The head office has no sites."));
            }
            for (const SiteState& state : states) {
                say(stdout,
                    QStringLiteral("%1  %2  %3  %4")
                        .arg(state.name, state.state, silenceText(state.silence), state.source));
            }
        } else {
            // parse accepts only the four listed commands, so this branch is --hq-remove-site.
            const QString note = RemoveSite(*db, parsed.name);
            say(stdout, QStringLiteral("Site %1 removed from the head office.").arg(parsed.name));
            if (!note.isEmpty()) {
                say(stdout, note);
            }
        }
    } catch (const std::exception& error) {
        // Any std::exception, from the opener or from a command, becomes a message and Failed.
        say(stderr, ExceptionText(error));
        return Failed;
    }
    return 0;
}

} // namespace kv
