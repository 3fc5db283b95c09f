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

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

class ReportCommand : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        FillSmallSite(db());
        ASSERT_TRUE(m_files.isValid());
        m_settings.store(SettingsKey, {{QStringLiteral("SQLConnection"), server().host},
                                       {QStringLiteral("SQLPort"), QString::number(server().port)},
                                       {QStringLiteral("SQLUserName"), server().user},
                                       {QStringLiteral("SQLPassword"), server().password},
                                       {QStringLiteral("SQLDatabaseName"), databaseName()},
                                       {QStringLiteral("CustomLabel1"), QStringLiteral("Order")}});
    }

    ProgramRun run(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command needs no screen
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_AU.UTF-8"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      arguments);
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end";
        return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
    }

    QString file(const QString& name) const { return m_files.filePath(name); }

    SettingsFile m_settings;
    QTemporaryDir m_files;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(ReportCommand, WritesTheSameRowsAsTheWindowToCsvAndPdf)
{
    const ProgramRun goods =
        run({"--report", "goods", "--from", "2026-12-01", "--to", "2026-12-31", "--summary",
             "--csv", file("goods.csv"), "--pdf", file("goods.pdf")});
    EXPECT_EQ(goods.exitCode, 0) << goods.errors.toStdString();
    // The weight messages go to standard error and the report goes on.
    EXPECT_TRUE(goods.errors.contains(
        "Inwards without Outwards Cycle Weigh on Ticket 000103. Weight will be ignored"));
    EXPECT_EQ(contents(file("goods.csv")),
              "Row,Date,Time,Ticket,Rego,Goods,Net,Units,Dir,Value,Order,,\r\n"
              "Total,,,,,Gravel,9000,Kg,,$150.00 ,,,\r\n");
    EXPECT_TRUE(contents(file("goods.pdf")).startsWith("%PDF"));

    const ProgramRun client =
        run({"--report", "client", "--from", "2026-12-01", "--to", "2026-12-31", "--client",
             "Acme Haulage", "--product", "Topsoil", "--csv", file("client.csv")});
    EXPECT_EQ(client.exitCode, 0) << client.errors.toStdString();
    Settings = SettingsRecord{};
    Settings.CustomLabel[1] = QStringLiteral("Order");
    ReportRequest request;
    request.kind = ReportKind::Client;
    request.from = QDate(2026, 12, 1);
    request.to = QDate(2026, 12, 31);
    request.client = QStringLiteral("Acme Haulage");
    request.product = QStringLiteral("Topsoil");
    EXPECT_EQ(contents(file("client.csv")), ReportCsv(*ClientReport(db(), request)));
    EXPECT_TRUE(contents(file("client.csv")).contains("Detail,05/12/26,12:00,000105"));
}

TEST_F(ReportCommand, FailuresEndWithANonZeroCode)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString error;
    };
    const QString csv = file("out.csv");
    const std::vector<Case> cases{
        {{"--report", "vessels", "--from", "2026-12-01", "--to", "2026-12-31", "--csv", csv},
         2,
         "--report must be goods, client, truck or item."},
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
         "The report was stopped: The report could not be saved"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.errors.contains(c.error)) << result.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(csv));

    db().execute(QStringLiteral(
        "UPDATE \"Tickets\" SET \"PRICETOPAY\" = 'abc' WHERE \"TICKETNO\" = '000102'"));
    const ProgramRun stopped =
        run({"--report", "truck", "--from", "2026-12-01", "--to", "2026-12-31", "--csv", csv});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.errors.contains("'abc' is not a valid floating point value"));
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ReportCommand, OnlyLooseArgumentsReachTheConnection)
{
    QStringList seen;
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
    EXPECT_EQ(seen, (QStringList{"kelvamoran", "IP127.0.0.1"}));
}
