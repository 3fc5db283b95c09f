/*
 * The shared start of the command-line tools: it registers --help and --version, parses the
 * application's arguments and tells the caller whether to stop and with which status.
 */
#include "tool_command_line.h"

#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace kv {

std::optional<int> ParseToolCommandLine(QCommandLineParser& parser, const QString& notes)
{
    // Set first, so QCoreApplication::applicationVersion matches ProgramVersion for anything that
    // reads it later.
    QCoreApplication::setApplicationVersion(ProgramVersion());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The usage is built once, so the error paths and the help path print the same help followed
    // by the notes.
    const QString usage = parser.helpText() + QLatin1Char('\n') + notes;
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(usage));
        return ExitToolUsage;
    }
    // Errors and loose arguments are checked before help, so "--help extra" still ends with
    // ExitToolUsage.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument: %s\n\n%s",
                     qPrintable(parser.positionalArguments().constFirst()), qPrintable(usage));
        return ExitToolUsage;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(usage), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(ProgramVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace kv
