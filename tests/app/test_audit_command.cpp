// kelvamoran --verify-audit and --audit-head, run as a site's daily job runs
// them: the real program, no display.
#include "access/password_hash.h"
#include "config/settings.h"
#include "db/audit_chain.h"
#include "db/database.h"
#include "db/database_setup.h"
#include "db/operator_register.h"
#include "support/db_fixture.h"
#include "support/settings_file.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// exitCode stays -1 when the program did not exit normally, which keeps it apart from the codes 0,
// 1 and 2 that the tests expect.
struct CommandRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real program against a private PostgreSQL cluster. Every test starts from a site with
// no program database.
class AuditCommand : public kvtest::PrivateClusterSuite
{
protected:
    void SetUp() override
    {
        PrivateClusterSuite::SetUp();
        // If the cluster could not be set up, freshSite is skipped rather than run against
        // nothing.
        if (HasFatalFailure()) {
            return;
        }
        freshSite();
    }

    // No database yet, and settings that have never named one.
    void freshSite()
    {
        // Drops the program's database on the "vintaroq" server. siteWithEvents relies on the
        // first --audit-head run to make it again.
        kvtest::ServerAdmin(s_cluster->server(QStringLiteral("vintaroq")))
            .dropDatabase(ProgramDatabaseName);
        m_settings.store(SettingsKey,
                         {{QStringLiteral("SQLConnection"), s_cluster->host()},
                          {QStringLiteral("SQLport"), QString::number(s_cluster->port())},
                          {QStringLiteral("SQLDatabaseName"), QStringLiteral("postgres")}});
    }

    // Starts the real program with the temporary settings file and no display variables. The input
    // is written and the write channel closed, so a command reading standard input sees end of
    // file. waitForFinished waits up to 120000 ms, and both output streams are decoded as local
    // 8-bit text.
    CommandRun run(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      arguments);
        program.write(input);
        program.closeWriteChannel();
        // EXPECT rather than ASSERT, so a run that hangs still returns a CommandRun.
        EXPECT_TRUE(program.waitForFinished(120000));
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    // The program's database with a few events in it, made by a first run.
    std::unique_ptr<Database> siteWithEvents()
    {
        const CommandRun first = run({QStringLiteral("--audit-head")});
        EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
        // A separate connection named "auditCheck" is used to change the data behind the program's
        // back.
        auto database = std::make_unique<Database>(QStringLiteral("auditCheck"));
        database->open(
            s_cluster->server(QStringLiteral("vintaroq")).parameters(ProgramDatabaseName));
        // Each insert is recorded as one audit event, which is why --verify-audit later reports 3
        // events.
        for (const char* name : {"ACME", "BOLT", "CRANE"}) {
            database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES (?)"),
                              {QLatin1String(name)});
        }
        return database;
    }

    kvtest::SettingsFile m_settings;
};

// The head is 64 lowercase hex digits and equals AuditChainHead. Deleting BOLT adds a fourth
// event, and verifying against the earlier head still succeeds because the chain has only grown.
TEST_F(AuditCommand, AnIntactChainIsConfirmedWithItsHeadAndTheHeadIsFoundLater)
{
    const std::unique_ptr<Database> database = siteWithEvents();
    const CommandRun head = run({QStringLiteral("--audit-head")});
    EXPECT_EQ(head.exitCode, 0) << head.err.toStdString();
    const QString hash = head.out.trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch())
        << head.out.toStdString();
    EXPECT_EQ(hash.toLatin1(), AuditChainHead(*database));

    const CommandRun verified = run({QStringLiteral("--verify-audit")});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    EXPECT_EQ(verified.out, QStringLiteral("3 events, chain intact, last hash %1\n").arg(hash));

    database->execute(QStringLiteral("DELETE FROM \"Clients\" WHERE \"NAME\" = 'BOLT'"));
    const CommandRun later =
        run({QStringLiteral("--verify-audit"), QStringLiteral("--head"), hash});
    EXPECT_EQ(later.exitCode, 0) << later.err.toStdString();
    EXPECT_TRUE(later.out.startsWith(QLatin1String("4 events, chain intact, last hash ")));
}

// One way of tampering with the audit table, with the error text that --verify-audit must end
// with.
struct BrokenCase
{
    const char* name;
    QStringList statements; // run with the audit table's guard off
    bool withHead;          // checked against the head written down before
    QString says;
};

TEST_F(AuditCommand, ABrokenChainOrAMissingHeadEndsWithStatusOneNamingWhere)
{
    // An edited reason breaks the chain at event 2 on its own. Removing the last event leaves a
    // chain that still checks out, so only the head noted beforehand exposes it.
    const std::vector<BrokenCase> cases = {
        {"edited",
         {QStringLiteral("UPDATE \"AuditEvents\" SET \"REASON\" = 'x' WHERE serial = 2")},
         false,
         QStringLiteral("The audit chain does not hold at event 2: event 2 was changed after it "
                        "was recorded.\n")},
        {"tail removed",
         {QStringLiteral("DELETE FROM \"AuditEvents\" WHERE serial = 3")},
         true,
         QStringLiteral("is not in the chain: events after it were removed or the chain was "
                        "written anew.\n")},
    };
    for (const BrokenCase& broken : cases) {
        SCOPED_TRACE(broken.name);
        // SetUp ran once for the whole test, so each case resets the site itself to start from an
        // untouched chain of three events.
        freshSite();
        std::unique_ptr<Database> database = siteWithEvents();
        // Noted before tampering, so the "tail removed" case can show that event 3 is gone.
        const QString head = QString::fromLatin1(AuditChainHead(*database));
        // The trigger guard is turned off and back on inside one transaction, so it is never left
        // off.
        database->inTransaction([&] {
            database->execute(QStringLiteral("ALTER TABLE \"AuditEvents\" DISABLE TRIGGER USER"));
            for (const QString& statement : broken.statements) {
                database->execute(statement);
            }
            database->execute(QStringLiteral("ALTER TABLE \"AuditEvents\" ENABLE TRIGGER USER"));
        });
        // Closes this connection before the program runs, so nothing of this test stays connected
        // while it verifies.
        database.reset();
        QStringList arguments{QStringLiteral("--verify-audit")};
        if (broken.withHead) {
            arguments << QStringLiteral("--head") << head;
        }
        const CommandRun verified = run(arguments);
        EXPECT_EQ(verified.exitCode, 1);
        EXPECT_TRUE(verified.err.endsWith(broken.says)) << verified.err.toStdString();
    }
}

// Argument errors end with status 2. The cases are a head that is not 64 hex digits, both modes
// given together, and --head used with --audit-head.
TEST_F(AuditCommand, ArgumentsItCannotHonourAreRefusedBeforeConnecting)
{
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("--verify-audit"), QStringLiteral("--head"), QStringLiteral("abc")},
         QStringLiteral("--head needs the 64 hexadecimal digits")},
        {{QStringLiteral("--verify-audit"), QStringLiteral("--audit-head")},
         QStringLiteral("Give --verify-audit or --audit-head, not both.")},
        {{QStringLiteral("--audit-head"), QStringLiteral("--head"), QString(64, QLatin1Char('a'))},
         QStringLiteral("Unknown option: --head")},
    };
    for (const auto& [arguments, says] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CommandRun refused = run(arguments);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.err.startsWith(says)) << refused.err.toStdString();
    }
}

} // namespace

namespace {

// A site's first Manager is made from the command line.
using OperatorCommand = AuditCommand;

// A Manager is added with the password read from standard input. Each refusal after that must
// leave the register holding only that one operator.
TEST_F(OperatorCommand, AddsAnOperatorWithThePasswordFromStandardInput)
{
    const CommandRun added = run({QStringLiteral("--add-operator"), QStringLiteral("Mia Lee"),
                                  QStringLiteral("--level"), QStringLiteral("manager")},
                                 "secret 1\n");
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The confirmation goes to standard error.
    EXPECT_TRUE(added.err.contains(QStringLiteral("Mia Lee was added as Manager.")))
        << added.err.toStdString();
    Database database(QStringLiteral("operatorCheck"));
    database.open(s_cluster->server(QStringLiteral("vintaroq")).parameters(ProgramDatabaseName));
    const std::optional<OperatorRecord> mia =
        OperatorRegister(database).find(QStringLiteral("mia lee"));
    ASSERT_TRUE(mia);
    EXPECT_EQ(mia->level, AccessLevel::Manager);
    EXPECT_TRUE(mia->active);
    EXPECT_TRUE(PasswordMatches(mia->passwordHash, QStringLiteral("secret 1")));
    // The stored hash must not hold the plaintext password.
    EXPECT_FALSE(mia->passwordHash.contains(QStringLiteral("secret")));

    struct Case
    {
        const char* what;
        QStringList arguments;
        QByteArray input;
        int exitCode;
        const char* told;
    };
    // Refusals that need the database or the input end with status 1, and bad arguments with
    // status 2. The long name has 28 characters, over the 20 allowed.
    const std::vector<Case> refused = {
        {"the name is taken, in any case",
         {"--add-operator", "MIA LEE", "--level", "Operator"},
         "other\n",
         1,
         "There is already an operator named \"MIA LEE\"; nobody was added."},
        {"no password",
         {"--add-operator", "Olga", "--level", "Operator"},
         "",
         1,
         "No password was given; nobody was added."},
        {"no such level",
         {"--add-operator", "Olga", "--level", "Boss"},
         "x\n",
         2,
         "--add-operator needs --level Operator, Supervisor or Manager."},
        {"no level",
         {"--add-operator", "Olga"},
         "x\n",
         2,
         "--add-operator needs --level Operator, Supervisor or Manager."},
        {"a name too long",
         {"--add-operator", "An Operator With A Long Name", "--level", "Operator"},
         "x\n",
         2,
         "An operator's name is at most 20 characters."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Named run_ so that it does not hide the fixture's run method.
        const CommandRun run_ = run(c.arguments, c.input);
        EXPECT_EQ(run_.exitCode, c.exitCode);
        EXPECT_TRUE(run_.err.contains(QLatin1String(c.told))) << run_.err.toStdString();
    }
    // One operator means no refused command added anybody.
    EXPECT_EQ(OperatorRegister(database).all().size(), 1U);
}

} // namespace
