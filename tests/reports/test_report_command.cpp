// Reports without a window: the real program started with --report, and the
// command's argument handling.
#include "config/settings.h"
#include "db/database.h"
#include "report_site.h"
#include "reports/report_builders.h"
#include "reports/report_command.h"
#include "reports/report_output.h"
#include "support/db_fixture.h"
#include "support/settings_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

// What one run of the built program leaves for the checks; run always fills both fields, so no
// test sees the -1 default.
struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

// The four arguments that limit a report to 1 to 31 December 2026, the range the December runs
// below use.
const QString December[] = {QStringLiteral("--from"), QStringLiteral("2026-12-01"),
                            QStringLiteral("--to"), QStringLiteral("2026-12-31")};

// Appends the December range after the caller's arguments, e.g. {"--report", "truck"} becomes
// {"--report", "truck", "--from", "2026-12-01", "--to", "2026-12-31"}.
QStringList inDecember(const QStringList& arguments)
{
    return arguments + QStringList(std::begin(December), std::end(December));
}

// Each test gets the DbFixture database filled with the small site and a settings file that points
// the child program at that same server and database, so the child and the in-process checks read
// the same rows.
class ReportCommand : public DbFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that db(), server() and databaseName() are ready before the
        // site is filled and the settings are written.
        DbFixture::SetUp();
        FillSmallSite(db());
        // Every output path comes from this folder, so a folder that could not be made stops the
        // test here rather than failing later on odd paths.
        ASSERT_TRUE(m_files.isValid());
        // CustomLabel1 set to "Order" is what puts the Order column into the CSV headers checked
        // below.
        m_settings.store(SettingsKey, {{QStringLiteral("SQLConnection"), server().host},
                                       {QStringLiteral("SQLPort"), QString::number(server().port)},
                                       {QStringLiteral("SQLUserName"), server().user},
                                       {QStringLiteral("SQLPassword"), server().password},
                                       {QStringLiteral("SQLDatabaseName"), databaseName()},
                                       {QStringLiteral("CustomLabel1"), QStringLiteral("Order")}});
    }

    // Starts the built executable as a child process and waits up to 120 seconds; a timeout is
    // only recorded as a failure, and the exit code and standard error are returned whatever
    // happened.
    ProgramRun run(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child reads its connection and labels from the file written in SetUp, named through
        // this variable.
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command needs no screen
        env.remove(QStringLiteral("DISPLAY"));
        // A fixed locale keeps the child's locale-dependent output the same on every machine
        // running the test.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_AU.UTF-8"));
        program.setProcessEnvironment(env);
        // The executable is looked for in the folder named by KELVAMORAN_BUILD_DIR; arguments go
        // as a list, so a name with spaces such as "Acme Haulage" stays one argument.
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      arguments);
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        // Only standard error is kept, because the tests look there for warnings and refusals
        // while the report itself goes to files.
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }

    // A path inside the temporary folder; asking for it creates nothing.
    QString file(const QString& name) const { return m_files.filePath(name); }

    SettingsFile m_settings;
    QTemporaryDir m_files;
};

// A missing or unreadable file gives an empty array, so a report that was not written fails the
// comparisons instead of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(ReportCommand, WritesTheSameRowsAsTheWindowToCsvAndPdf)
{
    // --summary limits the goods report to its totals, and one run asks for both a CSV and a PDF.
    const ProgramRun goods =
        run({"--report", "goods", "--from", "2026-12-01", "--to", "2026-12-31", "--summary",
             "--csv", file("goods.csv"), "--pdf", file("goods.pdf")});
    EXPECT_EQ(goods.exitCode, 0) << goods.errors.toStdString();
    // The weight messages go to standard error and the report goes on.
    EXPECT_TRUE(goods.errors.contains(
        "Inwards without Outwards Cycle Weigh on Ticket 000103. Weight will be ignored"));
    // The CSV holds the heading and the single Gravel total, each ending in CR LF; the Order
    // column comes from CustomLabel1 and two empty fields close both lines.
    EXPECT_EQ(contents(file("goods.csv")),
              "Row,Date,Time,Ticket,Rego,Goods,Net,Units,Dir,Value ($),Order,,\r\n"
              "Total,,,,,Gravel,9000,Kg,,150.00,,,\r\n");
    // The PDF is checked only by its leading "%PDF" signature.
    EXPECT_TRUE(contents(file("goods.pdf")).startsWith("%PDF"));

    const ProgramRun client =
        run({"--report", "client", "--from", "2026-12-01", "--to", "2026-12-31", "--client",
             "Acme Haulage", "--product", "Topsoil", "--csv", file("client.csv")});
    EXPECT_EQ(client.exitCode, 0) << client.errors.toStdString();
    // This process's Settings are reset and given the same label the child read, so ReportCsv here
    // formats the same header the child did.
    Settings = SettingsRecord{};
    Settings.CustomLabel[1] = QStringLiteral("Order");
    ReportRequest request;
    request.kind = ReportKind::Client;
    request.from = QDate(2026, 12, 1);
    request.to = QDate(2026, 12, 31);
    request.client = QStringLiteral("Acme Haulage");
    request.product = QStringLiteral("Topsoil");
    // The child's file must match, byte for byte, what the in-process builder and CSV writer make
    // from the same request.
    EXPECT_EQ(contents(file("client.csv")), ReportCsv(*ClientReport(db(), request)));
    // Ticket 000105's detail row on 5 December at noon shows the client and product filters let
    // Acme Haulage's Topsoil through.
    EXPECT_TRUE(contents(file("client.csv")).contains("Detail,2026-12-05,12:00,000105"));
}

TEST_F(ReportCommand, FailuresEndWithANonZeroCode)
{
    // Each case pairs arguments with the exit code and a piece of the standard error text it must
    // produce.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString error;
    };
    const QString csv = file("out.csv");
    // The first four are refused with code 2: an unknown report kind, a date not in YYYY-MM-DD, no
    // output file, and a client report without --client. The last passes those checks and fails
    // with code 1 when saving into a folder that does not exist.
    const std::vector<Case> cases{
        {{"--report", "vessels", "--from", "2026-12-01", "--to", "2026-12-31", "--csv", csv},
         2,
         "--report must be goods, client, truck, item or crossings."},
        {{"--report", "truck", "--from", "1/12/26", "--to", "2026-12-31", "--csv", csv},
         2,
         "--from and --to must be dates written YYYY-MM-DD."},
        {{"--report", "truck", "--from", "2026-12-01", "--to", "2026-12-31"},
         2,
         "Name a file with --csv or --pdf."},
        {{"--report", "client", "--from", "2026-12-01", "--to", "2026-12-31", "--csv", csv},
         2,
         "Select a Client"},
        {{"--report", "truck", "--from", "2026-12-01", "--to", "2026-12-31", "--csv",
          file("missing/folder/out.csv")},
         1,
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.errors.contains(c.error)) << result.errors.toStdString();
    }
    // Although most cases name out.csv, none of them may leave it behind.
    EXPECT_FALSE(QFile::exists(csv));

    // A price that is not a number on ticket 000102 makes building the truck report fail.
    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = 'abc' WHERE \"TICKETNO\" = '000102'"));
    const ProgramRun stopped =
        run({"--report", "truck", "--from", "2026-12-01", "--to", "2026-12-31", "--csv", csv});
    // A failure while building gives code 1 and, as the next check shows, writes no file at all.
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.errors.contains("'abc' is not a valid floating point value"));
    EXPECT_FALSE(QFile::exists(csv));
}

// RunReportCommand is called in this process with a callback that opens the database, so the test
// can see which arguments the connection is given.
TEST_F(ReportCommand, OnlyLooseArgumentsReachTheConnection)
{
    // This client name begins with IP as a server argument does; given as the value of --client it
    // must be taken as the client and not passed on.
    InsertName(db(), QStringLiteral("Clients"), QStringLiteral("NAME"),
               QStringLiteral("SHIPPING IPSWICH"));
    QStringList seen;
    // Records the argument list it receives and opens a session named "command" on the fixture's
    // server, which the command then reports from.
    const auto open = [&](const QStringList& arguments) -> std::unique_ptr<Database> {
        seen = arguments;
        auto session = std::make_unique<Database>(QStringLiteral("command"));
        session->open(server().parameters(databaseName()));
        return session;
    };
    const int code = RunReportCommand(
        QStringList{"kelvamoran", "--report", "client", "--client", "SHIPPING IPSWICH", "--from",
                    "2026-12-01", "--to", "2026-12-31", "IP127.0.0.1", "--csv", file("c.csv")},
        open);
    EXPECT_EQ(code, 0);
    // Every report option and its value is removed; only the program name and the loose argument
    // reach the connection.
    EXPECT_EQ(seen, (QStringList{"kelvamoran", "IP127.0.0.1"}));
}

TEST_F(ReportCommand, RefusesWhatItCannotHonour)
{
    struct Case
    {
        QStringList arguments;
        QString reason;
    };
    const QString csv = file("out.csv");
    const QString pdf = file("out.pdf");
    // With December appended, each case is otherwise complete, so the refusal comes from the named
    // option: filters given to reports that do not take them, stray words before or after the
    // options, --csv twice, client and product names the database does not hold, and one file
    // named for both formats, also when spelt another way.
    const std::vector<Case> cases{
        {{"--report", "truck", "--client", "Acme Haulage", "--csv", csv},
         "--client is only for the client report."},
        {{"--report", "goods", "--client", "Acme Haulage", "--csv", csv},
         "--client is only for the client report."},
        {{"--report", "item", "--client", "Acme Haulage", "--csv", csv},
         "--client is only for the client report."},
        {{"--report", "goods", "--product", "Gravel", "--csv", csv},
         "--product is only for the client report."},
        {{"--report", "truck", "--product", "Gravel", "--csv", csv},
         "--product is only for the client report."},
        {{"--report", "item", "--product", "Gravel", "--csv", csv},
         "--product is only for the client report."},
        {{"--report", "goods", "--unweighed", "--csv", csv},
         "--unweighed is only for the crossings report."},
        {{"--report", "crossings", "--client", "Acme Haulage", "--csv", csv},
         "--client is only for the client report."},
        {{"--report", "truck", "--csv", csv, "December"}, "Unexpected argument: December"},
        {{"TEST", "--report", "truck", "--csv", csv}, "Unexpected argument: TEST"},
        {{"--report", "truck", "--csv", csv, "--csv", file("other.csv")},
         "--csv is given more than once."},
        {{"--report", "client", "--client", "Nobody Pty Ltd", "--csv", csv},
         "No client is named \"Nobody Pty Ltd\"."},
        {{"--report", "client", "--client", "Acme Haulage", "--product", "Concrete", "--csv", csv},
         "No product is named \"Concrete\"."},
        {{"--report", "goods", "--csv", csv, "--pdf", csv},
         "--csv and --pdf must name two different files."},
        {{"--report", "goods", "--csv", csv, "--pdf", file("./") + "/out.csv"},
         "--csv and --pdf must name two different files."},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(inDecember(c.arguments));
        const std::string label = c.arguments.join(' ').toStdString();
        // Every refusal ends with code 2, prints its reason and the usage line, and leaves neither
        // file.
        EXPECT_EQ(result.exitCode, 2) << label;
        EXPECT_TRUE(result.errors.contains(c.reason)) << label << '\n'
                                                      << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("usage: kelvamoran --report")) << label;
        EXPECT_FALSE(QFile::exists(csv)) << label;
        EXPECT_FALSE(QFile::exists(pdf)) << label;
    }

    // Dates in the wrong order are refused the same way, with code 2 and no file.
    const ProgramRun backwards =
        run({"--report", "truck", "--from", "2026-12-31", "--to", "2026-12-01", "--csv", csv});
    EXPECT_EQ(backwards.exitCode, 2);
    EXPECT_TRUE(backwards.errors.contains("--from must not be after --to."));
    EXPECT_FALSE(QFile::exists(csv));

    // What it can honour still runs: one day, a client's product, a server named for the run.
    const ProgramRun oneDay =
        run({"--report", "client", "--from", "2026-12-05", "--to", "2026-12-05", "--client",
             "Acme Haulage", "--product", "Topsoil", "--csv", csv, "IP" + server().host});
    // A one-day range still takes in ticket 000105, and the "IP" argument with the fixture's host
    // only names the server the run uses.
    EXPECT_EQ(oneDay.exitCode, 0) << oneDay.errors.toStdString();
    EXPECT_TRUE(contents(csv).contains("Detail,2026-12-05,12:00,000105"));
}

// The truck report goes on despite the two ticket problems, telling of each on standard error and
// exiting with 0.
TEST_F(ReportCommand, TruckReportTellsOfUncountedWeightsOnStandardError)
{
    const ProgramRun truck = run(inDecember({"--report", "truck", "--csv", file("truck.csv")}));
    EXPECT_EQ(truck.exitCode, 0) << truck.errors.toStdString();
    EXPECT_TRUE(truck.errors.contains(
        "Inwards without Outwards Cycle Weigh on Ticket 000103. Weight will be ignored"))
        << truck.errors.toStdString();
    EXPECT_TRUE(
        truck.errors.contains("Weight field on Ticket 000104 missing - Report may be inaccurate"));
    // The total line gives 15000 Kg worth 190.00 and closes the file with CR LF.
    EXPECT_TRUE(contents(file("truck.csv")).endsWith("Total,Total:,15000,Kg,190.00\r\n"))
        << contents(file("truck.csv")).toStdString();
}

TEST_F(ReportCommand, CsvAndPdfFilesFollowOneRule)
{
    const QByteArray before("an older report");
    // Writes "an older report" into a new file in the temporary folder and then sets its
    // permissions, returning the path so the checks can compare the text afterwards.
    const auto existing = [&](const QString& name, QFileDevice::Permissions permissions) {
        const QString path = file(name);
        QFile old(path);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(before);
        old.close();
        EXPECT_TRUE(old.setPermissions(permissions));
        return path;
    };
    // The owner, group and others bits, without what they mean for whoever runs the test.
    const auto modeOf = [](const QString& path) {
        return QFile::permissions(path) &
               ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // Owner and group may only read, so opening the file for writing is refused.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    const QString readOnlyFile = existing(QStringLiteral("locked"), readOnly);
    struct Case
    {
        QString path;
        QString reason;
    };
    // Four places no report can be written: inside a folder that does not exist, over the
    // read-only file, onto the temporary folder itself, and onto /proc/version, a kernel file that
    // refuses writing.
    const std::vector<Case> cases{
        {file("missing/out"), "No such file or directory"},
        {readOnlyFile, "Permission denied"},
        {file("."), "Is a directory"},
        {QStringLiteral("/proc/version"), "Permission denied"},
    };
    for (const Case& c : cases) {
        // Each path is tried once as CSV and once as PDF, eight runs in all, and both formats must
        // give the same message.
        for (const char* format : {"--csv", "--pdf"}) {
            const std::string label = std::string(format) + ' ' + c.path.toStdString();
            const ProgramRun result =
                run(inDecember({"--report", "goods", QString::fromLatin1(format), c.path}));
            // Saving failures give code 1, unlike the code 2 of refused arguments.
            EXPECT_EQ(result.exitCode, 1) << label;
            // The message names the path as given and then, on a line of its own, the system's
            // reason.
            EXPECT_TRUE(result.errors.contains("The report could not be saved as " + c.path +
                                               ":\n" + c.reason))
                << label << '\n'
                << result.errors.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(file("missing"))); // no folder is made
    // The read-only file keeps both its old text and its mode.
    EXPECT_EQ(contents(readOnlyFile), before);
    EXPECT_EQ(modeOf(readOnlyFile), readOnly);
    // Nothing is left beside the files either.
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{"locked"});

    // A file that may be written is replaced whole, keeping who may read it.
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Both files already hold old text; their owner may write them and group and others may read
    // them.
    const QString csv = existing(QStringLiteral("goods.csv"), shared);
    const QString pdf = existing(QStringLiteral("goods.pdf"), shared);
    const ProgramRun replaced =
        run(inDecember({"--report", "goods", "--summary", "--csv", csv, "--pdf", pdf}));
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errors.toStdString();
    // The old text is gone and each file now starts with a whole new report.
    EXPECT_TRUE(contents(csv).startsWith("Row,Date,"));
    EXPECT_TRUE(contents(pdf).startsWith("%PDF"));
    // The replaced files keep the mode they had before.
    EXPECT_EQ(modeOf(csv), shared);
    EXPECT_EQ(modeOf(pdf), shared);
}

TEST_F(ReportCommand, CsvReadsBackAsTextAndNumbersInASpreadsheetReader)
{
    // Ticket 000101's two custom fields get texts a spreadsheet reader would take as formulas if
    // they were written out as they are.
    db().execute(QStringLiteral("UPDATE \"Tickets\" SET \"CUSTOM1\" = '=HYPERLINK(\"http://x\")', "
                                "\"CUSTOM2\" = '@SUM(A1:A9)' WHERE \"TICKETNO\" = '000101'"));
    const QString csv = file("acme.csv");
    const ProgramRun result =
        run(inDecember({"--report", "client", "--client", "Acme Haulage", "--csv", csv}));
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();

    // The file is read back by a Python helper run with python3 from PATH; without it the test
    // stops here.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed to read the file back";
    QProcess reader;
    // The helper prints JSON holding the header, each row's cell texts and each row's cells as
    // numbers where they read as one, in the shapes the checks below use.
    reader.start(python, {qEnvironmentVariable("KELVAMORAN_SOURCE_DIR") +
                              QStringLiteral("/tests/reports/read_report_csv.py"),
                          csv});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();

    const QJsonArray header = read.value("header").toArray();
    // As in the goods CSV, column 7 is Units and column 9 Value ($); columns 10 and 11 hold
    // CUSTOM1 and CUSTOM2, as the last checks show.
    ASSERT_EQ(header.size(), 13);
    EXPECT_EQ(header.at(7).toString(), "Units");
    EXPECT_EQ(header.at(9).toString(), "Value ($)");
    const QJsonArray rows = read.value("rows").toArray();
    const QJsonArray numbers = read.value("numbers").toArray();
    ASSERT_EQ(rows.size(), 5); // three tickets and two products' totals, nothing else
    double details = 0.0;
    double totals = 0.0;
    double net = 0.0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray row = rows.at(i).toArray();
        const QJsonArray figures = numbers.at(i).toArray();
        // Every row has exactly as many cells as the header.
        ASSERT_EQ(row.size(), header.size());
        // The value and the weight are numbers a spreadsheet can sum.
        EXPECT_TRUE(figures.at(9).isDouble()) << row.at(9).toString().toStdString();
        EXPECT_TRUE(figures.at(6).isDouble()) << row.at(6).toString().toStdString();
        // Rows starting with "Detail" are tickets and add to the detail value and net weight;
        // every other row is a product total.
        if (row.at(0).toString() == "Detail") {
            details += figures.at(9).toDouble();
            net += figures.at(6).toDouble();
            EXPECT_TRUE(QDate::fromString(row.at(1).toString(), Qt::ISODate).isValid())
                << row.at(1).toString().toStdString();
        } else {
            totals += figures.at(9).toDouble();
        }
    }
    // Detail values and total values must both come to 175, and detail net weights to 15000.
    EXPECT_DOUBLE_EQ(details, 175.0);
    EXPECT_DOUBLE_EQ(totals, 175.0);
    EXPECT_DOUBLE_EQ(net, 15000.0);
    const QJsonArray first = rows.at(0).toArray();
    EXPECT_EQ(first.at(1).toString(), "2026-12-01");
    // The formulas stay text.
    EXPECT_EQ(first.at(10).toString(), "'=HYPERLINK(\"http://x\")");
    EXPECT_EQ(first.at(11).toString(), "'@SUM(A1:A9)");
    // The leading apostrophe keeps both formulas as text, and the reader finds no number in that
    // cell.
    EXPECT_TRUE(numbers.at(0).toArray().at(10).isNull());
}

TEST_F(ReportCommand, CrossingsAllOrOnlyTheUnweighed)
{
    // FillCrossings adds crossings dated 10 December, and both runs cover that day alone.
    FillCrossings(db(), QDate(2026, 12, 10));
    const QStringList day{"--from", "2026-12-10", "--to", "2026-12-10"};
    const ProgramRun all = run(
        QStringList{"--report", "crossings", "--csv", file("all.csv"), "--pdf", file("all.pdf")} +
        day);
    ASSERT_EQ(all.exitCode, 0) << all.errors.toStdString();
    const ProgramRun unweighed = run(
        QStringList{"--report", "crossings", "--unweighed", "--csv", file("unweighed.csv")} + day);
    ASSERT_EQ(unweighed.exitCode, 0) << unweighed.errors.toStdString();
    EXPECT_TRUE(contents(file("all.pdf")).startsWith("%PDF"));
    // Every record takes one line, so the count is the newlines less the header's; e.g. a header
    // and six records give 7 newlines and 6.
    const auto records = [](const QByteArray& csv) {
        return csv.count('\n') - 1; // after the header
    };
    // Long past, the crossing that waited for its ticket is unweighed too.
    EXPECT_EQ(records(contents(file("all.csv"))), 6);
    const QByteArray unweighedCsv = contents(file("unweighed.csv"));
    // Three of the six crossings remain when only the unweighed are asked for.
    EXPECT_EQ(records(unweighedCsv), 3) << unweighedCsv.toStdString();
    // A record reading "weighed" in a field of its own would contain ",weighed,"; none may appear
    // in the unweighed file.
    EXPECT_FALSE(unweighedCsv.contains(",weighed,"));
}
