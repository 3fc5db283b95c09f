/*
 * Runs a report from the command line, without windows. It parses and checks the arguments, checks
 * that the output files can be written, opens the database through the caller's opener, and checks
 * the client and product names against the database or the chosen head-office sites. It then
 * builds the report document and saves it as CSV, PDF or both. Every argument check happens before
 * the database is opened. Each refusal returns 2 after printing the usage, while file, connection
 * and report failures return 1. The argc/argv overload sets up a QApplication and hands over to
 * the QStringList overload, which tests can call directly.
 */
#include "report_command.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "hq/head_office.h"
#include "report_builders.h"
#include "report_choices.h"
#include "report_file.h"
#include "report_output.h"
#include "site_reports.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// These are the process exit statuses; success returns 0 at the end of RunReportCommand.
constexpr int Failed = 1;
constexpr int BadArguments = 2;

// Every message of the command goes to standard error, one line per call.
void complain(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// refuse prints this after the reason, so it should stay in step with the checks in
// RunReportCommand that enforce the pairings it states.
const char* const Usage =
    "usage: kelvamoran --report goods|client|truck|item|crossings --from YYYY-MM-DD\n"
    "                  --to YYYY-MM-DD [--client NAME [--product NAME]] [--summary]\n"
    "                  [--unweighed] [--csv FILE] [--pdf FILE]\n"
    "                  [--site NAME|all] [IP<address>]\n"
    "--client and --product go with the client report only, --unweighed with the\n"
    "crossings report only; --csv and --pdf name two\n"
    "different files in folders that exist, at least one of them.";

// Arguments the command cannot honour: the reason, the usage, and the status for it.
int refuse(const QString& reason)
{
    complain(reason);
    complain(QString::fromLatin1(Usage));
    return BadArguments;
}

} // namespace

// Scans the raw arguments before any QApplication exists. It accepts --report as a separate word
// or in the --report=kind form, where 9 is the length of "--report=".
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
        // This is set only when the caller has chosen no platform, so an explicit QT_QPA_PLATFORM
        // is kept. It has to happen before QApplication is constructed, because that is when the
        // platform is chosen.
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
    const QCommandLineOption unweighed(QStringLiteral("unweighed"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("file"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("file"));
    const QCommandLineOption site(QStringLiteral("site"), QString(), QStringLiteral("name"));
    // parse() fails on any option not listed here, and its error text then becomes the refusal
    // reason.
    parser.addOptions({report, from, to, client, product, summary, unweighed, csv, pdf, site});
    // Declared so that loose words are collected rather than rejected by the parser; the checks
    // below allow only one IP word.
    parser.addPositionalArgument(QStringLiteral("connection"), QString());
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }

    // Each option says one thing: a second --csv or --client could not be honoured as well.
    for (const QCommandLineOption& option : {report, from, to, client, product, csv, pdf, site}) {
        // The flags --summary and --unweighed are not counted, because repeating a flag changes
        // nothing.
        if (parser.values(option).size() > 1) {
            return refuse(
                QStringLiteral("--%1 is given more than once.").arg(option.names().constFirst()));
        }
    }
    // Nothing loose but the server for the run ("IP" and its address).
    const QStringList loose = parser.positionalArguments();
    for (const QString& argument : loose) {
        // A word must begin with "IP" and have something after it, so "IP" alone or any other word
        // is refused; the prefix match is case sensitive.
        if (!argument.startsWith(QLatin1String("IP")) || argument.size() == 2) {
            return refuse(QStringLiteral("Unexpected argument: %1").arg(argument));
        }
    }
    // This runs after the content check, so a wrong word is reported before a second server.
    if (loose.size() > 1) {
        return refuse(QStringLiteral("Name the server once (IP<address>)."));
    }

    ReportRequest request;
    // A missing or malformed date gives an invalid QDate, and an unknown kind word gives an empty
    // optional; both are caught by the checks that follow.
    const std::optional<ReportKind> kind = ReportKindFromWord(parser.value(report));
    request.from = QDate::fromString(parser.value(from), Qt::ISODate);
    request.to = QDate::fromString(parser.value(to), Qt::ISODate);
    if (!kind) {
        return refuse(QStringLiteral("--report must be goods, client, truck, item or crossings."));
    }
    if (!request.from.isValid() || !request.to.isValid()) {
        return refuse(QStringLiteral("--from and --to must be dates written YYYY-MM-DD."));
    }
    // Equal dates are allowed, giving a one-day report.
    if (request.from > request.to) {
        return refuse(QStringLiteral("--from must not be after --to."));
    }
    if (!parser.isSet(csv) && !parser.isSet(pdf)) {
        return refuse(QStringLiteral("Name a file with --csv or --pdf."));
    }
    // Only presence is checked here; whether the client exists is checked once the database is
    // open.
    if (*kind == ReportKind::Client && parser.value(client).isEmpty()) {
        return refuse(QStringLiteral("Select a Client (--client NAME)."));
    }
    // Only the client report picks a client and a product; any other report
    // would print the whole site's figures under a name that seems to filter them.
    if (*kind != ReportKind::Client) {
        for (const QCommandLineOption& option : {client, product}) {
            if (parser.isSet(option)) {
                return refuse(QStringLiteral("--%1 is only for the client report.")
                                  .arg(option.names().constFirst()));
            }
        }
    }

    if (parser.isSet(unweighed) && *kind != ReportKind::Crossings) {
        return refuse(QStringLiteral("--unweighed is only for the crossings report."));
    }

    // Kept in CSV-then-PDF order under each option's first name, which later picks the writer for
    // each file.
    std::vector<std::pair<QString, ReportFile>> outputs; // "csv"/"pdf" and its file
    for (const QCommandLineOption& option : {csv, pdf}) {
        if (parser.isSet(option)) {
            outputs.emplace_back(option.names().constFirst(), ReportFile(parser.value(option)));
        }
    }
    // The two files are compared through resolved paths, so two spellings of one file are refused
    // as a pair, even when that file does not exist yet.
    if (outputs.size() == 2 && outputs[0].second.sameFileAs(outputs[1].second)) {
        return refuse(QStringLiteral("--csv and --pdf must name two different files."));
    }
    // Before the database is asked anything: a file that cannot be written
    // would waste the report.
    for (const auto& [format, file] : outputs) {
        // The arguments were valid, so an unwritable file ends with status 1 and no usage.
        if (const QString reason = file.problem(); !reason.isEmpty()) {
            complain(file.failure(reason));
            return Failed;
        }
    }

    request.kind = *kind;
    request.client = parser.value(client);
    // Without --product the request carries "All", and the product name check below is then
    // skipped.
    request.product = parser.isSet(product) ? parser.value(product) : QStringLiteral("All");
    request.detailed = !parser.isSet(summary);
    request.unweighedOnly = parser.isSet(unweighed);

    // Only what is not part of the report command (a server given as "IP...")
    // reaches the connection: a client or file name never picks the server.
    const std::unique_ptr<Database> db = openSession(QStringList{arguments.value(0)} + loose);
    if (!db) {
        complain(QStringLiteral("No connection to the database."));
        return Failed;
    }
    // An exception from the site lookups, the name checks, the build or the saves ends here as
    // status 1; a refusal inside still returns 2.
    try {
        // At a head office the names are those of the sites the report covers.
        const QString siteName = parser.value(site);
        std::vector<std::unique_ptr<Database>> siteDatabases;
        // With --site, names are checked in the selected sites' databases instead of the head
        // office's own.
        if (parser.isSet(site)) {
            const QStringList sites = SiteNames(*db);
            // Any value other than AllSites must exactly match one of the names SiteNames returns.
            if (siteName != AllSites && !sites.contains(siteName)) {
                return refuse(
                    QStringLiteral("The head office has no site named \"%1\".").arg(siteName));
            }
            for (const QString& name : sites) {
                if (siteName == AllSites || name == siteName) {
                    siteDatabases.push_back(OpenSiteDatabase(*db, name));
                }
            }
        }
        // names is a lookup run on one database; a name counts when the head office has it (no
        // --site) or when any opened site database has it.
        const auto anyHas = [&](const auto& names, const QString& name) {
            if (siteDatabases.empty()) {
                return names(*db).contains(name);
            }
            for (const std::unique_ptr<Database>& siteDb : siteDatabases) {
                if (names(*siteDb).contains(name)) {
                    return true;
                }
            }
            return false;
        };
        // The names the report window would offer; any other would give an empty report.
        if (request.kind == ReportKind::Client) {
            if (!anyHas([](Database& d) { return ReportClientNames(d); }, request.client)) {
                return refuse(QStringLiteral("No client is named \"%1\".").arg(request.client));
            }
            if (request.product != QLatin1String("All") &&
                !anyHas([](Database& d) { return ReportProductNames(d); }, request.product)) {
                return refuse(QStringLiteral("No product is named \"%1\".").arg(request.product));
            }
        }
        // The site databases were opened only for the name checks and are closed before the report
        // is built; BuildSiteReport gets the head-office database and the site name.
        siteDatabases.clear();
        const std::optional<ReportDocument> document = parser.isSet(site)
                                                           ? BuildSiteReport(*db, request, siteName)
                                                           : BuildReport(*db, request);
        // The builder gave no document without throwing, so the command ends with status 1 and
        // prints nothing here.
        if (!document) {
            return Failed;
        }
        // CSV is written before PDF; a failing save throws, which leaves any later file unwritten
        // while an earlier one stays written.
        for (const auto& [format, file] : outputs) {
            if (format == QLatin1String("csv")) {
                SaveReportCsv(*document, file.path());
            } else {
                SaveReportPdf(*document, file.path());
            }
        }
    } catch (const std::exception& error) {
        complain(QStringLiteral("The report was stopped: ") + ExceptionText(error));
        return Failed;
    }
    return 0;
}

} // namespace kv
