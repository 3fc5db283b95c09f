#include "report_command.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "report_builders.h"
#include "report_output.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr int Failed = 1;
constexpr int BadArguments = 2;

void complain(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

const char* const Usage =
    "usage: kelvamoran --report goods|client|truck|item --from YYYY-MM-DD --to YYYY-MM-DD "
    "[--client NAME] [--product NAME] [--summary] --csv FILE | --pdf FILE";

} // namespace

bool IsReportCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0) {
            return true;
        }
    }
    return false;
}

int RunReportCommand(int argc, char** argv, const CommandLineSessionOpener& openSession)
{
    // A report on the command line never shows a window; a scheduled job has no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RunReportCommand(QApplication::arguments(), openSession);
}

int RunReportCommand(const QStringList& arguments, const CommandLineSessionOpener& openSession)
{
    QCommandLineParser parser;
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("kind"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("date"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("date"));
    const QCommandLineOption client(QStringLiteral("client"), QString(), QStringLiteral("name"));
    const QCommandLineOption product(QStringLiteral("product"), QString(), QStringLiteral("name"));
    const QCommandLineOption summary(QStringLiteral("summary"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("file"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("file"));
    parser.addOptions({report, from, to, client, product, summary, csv, pdf});
    parser.addPositionalArgument(QStringLiteral("connection"), QString());
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        complain(QString::fromLatin1(Usage));
        return BadArguments;
    }

    ReportRequest request;
    const std::optional<ReportKind> kind = ReportKindFromWord(parser.value(report));
    request.from = QDate::fromString(parser.value(from), Qt::ISODate);
    request.to = QDate::fromString(parser.value(to), Qt::ISODate);
    QString problem;
    if (!kind) {
        problem = QStringLiteral("--report must be goods, client, truck or item.");
    } else if (!request.from.isValid() || !request.to.isValid()) {
        problem = QStringLiteral("--from and --to must be dates written YYYY-MM-DD.");
    } else if (!parser.isSet(csv) && !parser.isSet(pdf)) {
        problem = QStringLiteral("Name a file with --csv or --pdf.");
    } else if (*kind == ReportKind::Client && parser.value(client).isEmpty()) {
        problem = QStringLiteral("Select a Client (--client NAME).");
    }
    if (!problem.isEmpty()) {
        complain(problem);
        complain(QString::fromLatin1(Usage));
        return BadArguments;
    }
    request.kind = *kind;
    request.client = parser.value(client);
    request.product = parser.isSet(product) ? parser.value(product) : QStringLiteral("All");
    request.detailed = !parser.isSet(summary);

    // Only what is not part of the report command (a server given as "IP...")
    // reaches the connection: a client or file name never picks the server.
    const std::unique_ptr<Database> db =
        openSession(QStringList{arguments.value(0)} + parser.positionalArguments());
    if (!db) {
        complain(QStringLiteral("No connection to the database."));
        return Failed;
    }
    try {
        const std::optional<ReportDocument> document = BuildReport(*db, request);
        if (!document) {
            return Failed;
        }
        if (parser.isSet(csv)) {
            SaveReportCsv(*document, parser.value(csv));
        }
        if (parser.isSet(pdf)) {
            SaveReportPdf(*document, parser.value(pdf));
        }
    } catch (const std::exception& error) {
        complain(QStringLiteral("The report was stopped: ") + ExceptionText(error));
        return Failed;
    }
    return 0;
}

} // namespace kv
