// The private cluster `make run` makes (scripts/pgcluster.sh site): durable,
// its superuser out of reach over TCP, the program's role no superuser; the
// program started as that role creates and owns its tables.
#include "config/json_settings_store.h"
#include "config/settings.h"
#include "db/database.h"
#include "db/db_error.h"
#include "support/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

using namespace kv;

namespace {

// The script path comes from KELVAMORAN_PGCLUSTER when it is set; otherwise it is
// scripts/pgcluster.sh under KELVAMORAN_SOURCE_DIR.
QString clusterScript()
{
    const QString configured = qEnvironmentVariable("KELVAMORAN_PGCLUSTER");
    return configured.isEmpty() ? QDir(qEnvironmentVariable("KELVAMORAN_SOURCE_DIR"))
                                      .filePath(QStringLiteral("scripts/pgcluster.sh"))
                                : configured;
}

struct ScriptRun
{
    // Stays -1 when the script crashed or had to be killed, so such a run never reads as success.
    int exitCode = -1;
    QString output;
};

// Runs the cluster script under bash with the given arguments, feeding input on standard input,
// and returns its exit code with everything it printed.
ScriptRun runScript(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // Standard error is merged into the output, so a failure is printed with the script's own
    // messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList{clusterScript()} + arguments);
    process.write(input);
    // Closing the write channel gives the script end of input, so a script that reads standard
    // input to its end does not wait forever.
    process.closeWriteChannel();
    // Waits up to 180 seconds. Past that the script is killed and reaped, and the crash exit
    // status turns the code into -1.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// Gives an empty string when the key is missing from the store.
QString storedText(const QString& settingsPath, const char* name)
{
    const JsonSettingsStore store(settingsPath);
    return store.readText(SettingsKey, QLatin1String(name)).value_or(QString());
}

ConnectionParameters parametersOf(const QString& settingsPath)
{
    // The port text goes through toInt, so a missing or non-numeric port becomes 0.
    return {storedText(settingsPath, "SQLConnection"), storedText(settingsPath, "SQLport").toInt(),
            storedText(settingsPath, "SQLDatabaseName"), storedText(settingsPath, "SQLUserName"),
            storedText(settingsPath, "SQLPassword")};
}

// One value of the first row of a statement.
QString firstValue(Database& db, const QString& statement, const QVariantList& values = {})
{
    SqlQuery query(db.connectionName(), QStringLiteral("check"));
    query.setSql(statement, values);
    query.open();
    // The first column is read as text whatever its name. With no rows the result is an empty
    // string, the same as an empty value.
    return query.isEmpty() ? QString() : query.text(query.fieldName(0));
}

class SiteCluster : public ::testing::Test
{
protected:
    // One cluster serves the suite. It is made once, under a fresh temporary folder in
    // KELVAMORAN_TEST_WORK or the system temp folder.
    static void SetUpTestSuite()
    {
        s_work = std::make_unique<QTemporaryDir>(
            QDir(qEnvironmentVariable("KELVAMORAN_TEST_WORK", QDir::tempPath()))
                .absoluteFilePath(QStringLiteral("site-XXXXXX")));
        // The server may run as another user, which must reach the data folder.
        QFile::setPermissions(s_work->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
        // The script picks a free port, and its trimmed output is the port as text.
        s_port = runScript({QStringLiteral("freeport")}).output.trimmed();
        // The result of the first site run is kept and judged in each test's SetUp, so a failure
        // shows in every test with the script's output.
        s_first = runScript(site());
    }
    static void TearDownTestSuite()
    {
        // The server is stopped before the temporary folder holding its data is removed.
        runScript({QStringLiteral("stop"), dataDir()});
        s_work.reset();
    }
    void SetUp() override { ASSERT_EQ(s_first.exitCode, 0) << s_first.output.toStdString(); }

    static QString dataDir() { return s_work->filePath(QStringLiteral("data")); }
    static QString settingsPath()
    {
        return s_work->filePath(QStringLiteral("config/settings.json"));
    }
    static QStringList site()
    {
        // Arguments of the site command: data folder, port and settings file, all under the work
        // folder.
        return {QStringLiteral("site"), dataDir(), s_port, settingsPath()};
    }
    std::unique_ptr<Database> connect(const ConnectionParameters& parameters)
    {
        // Connection names count up within a test, so several connections can be open at once.
        auto db = std::make_unique<Database>(QStringLiteral("site%1").arg(++m_connections));
        db->open(parameters);
        return db;
    }

    static std::unique_ptr<QTemporaryDir> s_work;
    static QString s_port;
    static ScriptRun s_first;
    int m_connections = 0;
};

std::unique_ptr<QTemporaryDir> SiteCluster::s_work;
QString SiteCluster::s_port;
ScriptRun SiteCluster::s_first;

// The site's cluster writes every commit to disk; only the throwaway cluster
// of the test run may skip that.
TEST_F(SiteCluster, SiteClusterIsDurableAndOnlyTheThrowawayOneIsNot)
{
    const auto test = kvtest::TestServer::fromEnvironment();
    ASSERT_TRUE(test);
    struct Case
    {
        const char* server;
        ConnectionParameters parameters;
        const char* fsync;
    };
    // The site's own role and settings, set against role postgres of the test run's server.
    const std::vector<Case> cases = {
        {"site", parametersOf(settingsPath()), "on"},
        {"throwaway", test->parameters(QStringLiteral("postgres")), "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const auto db = connect(c.parameters);
        // fsync is on for the site and off only for the throwaway server.
        EXPECT_EQ(firstValue(*db, QStringLiteral("SHOW fsync")), QLatin1String(c.fsync));
    }
}

TEST_F(SiteCluster, ProgramRoleIsNoSuperuserAndOwnsOnlyItsDatabase)
{
    const ConnectionParameters parameters = parametersOf(settingsPath());
    EXPECT_EQ(parameters.userName, QStringLiteral("kelvamoran"));
    EXPECT_EQ(parameters.databaseName, QStringLiteral("Kelvamoran"));
    // The stored password has to be at least 24 characters long.
    EXPECT_GE(parameters.password.size(), 24) << "a random password";
    const auto db = connect(parameters);
    // Each query reads one fact about the current role as text. The role may not be superuser,
    // create roles or create databases, yet it owns the current database.
    const std::pair<const char*, const char*> expected[] = {
        {"SELECT current_user", "kelvamoran"},
        {"SELECT rolsuper FROM pg_roles WHERE rolname = current_user", "false"},
        {"SELECT rolcreaterole FROM pg_roles WHERE rolname = current_user", "false"},
        {"SELECT rolcreatedb FROM pg_roles WHERE rolname = current_user", "false"},
        {"SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()",
         "kelvamoran"},
    };
    for (const auto& [statement, value] : expected) {
        EXPECT_EQ(firstValue(*db, QLatin1String(statement)), QLatin1String(value)) << statement;
    }
}

// Nobody reaches the superuser over TCP, with the old default passwords or none.
TEST_F(SiteCluster, SuperuserCannotLogInOverTcp)
{
    ConnectionParameters parameters = parametersOf(settingsPath());
    parameters.userName = QStringLiteral("postgres");
    parameters.databaseName = QStringLiteral("postgres");
    // Neither old default password nor an empty one opens a session as postgres over TCP; each
    // attempt throws DbError.
    for (const char* password : {"vintaroq", "Q!nd7Lex", ""}) {
        SCOPED_TRACE(password);
        parameters.password = QLatin1String(password);
        EXPECT_THROW(connect(parameters), DbError);
    }
}

// The password lives only in the owner-only settings file; a later start of
// the running cluster keeps it.
TEST_F(SiteCluster, SettingsFileIsOwnerOnlyAndKeptByTheNextStart)
{
    namespace fs = std::filesystem;
    // The settings file is mode 0600.
    EXPECT_EQ(fs::status(settingsPath().toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    const QString password = storedText(settingsPath(), "SQLPassword");
    // Running site again on the running cluster keeps the stored password.
    const ScriptRun again = runScript(site());
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(storedText(settingsPath(), "SQLPassword"), password);
    // Neither run prints the password.
    EXPECT_FALSE(again.output.contains(password));
    EXPECT_FALSE(s_first.output.contains(password));
}

// Started as a role that may not create tables the program says so with its
// status; started as the site's owner role it creates the tables and owns them.
TEST_F(SiteCluster, ProgramStartedAsTheOwnerRoleCreatesAndOwnsItsTables)
{
    // The admin command takes SQL on standard input. Here it creates a login role with no rights
    // on the program's tables.
    const ScriptRun guest =
        runScript({QStringLiteral("admin"), dataDir(), s_port},
                  "DROP ROLE IF EXISTS kvguest; CREATE ROLE kvguest LOGIN PASSWORD 'guest-pw';");
    ASSERT_EQ(guest.exitCode, 0) << guest.output.toStdString();
    QTemporaryDir guestSettings;
    const QString guestPath = guestSettings.filePath(QStringLiteral("settings.json"));
    // A copy of the site's settings with the guest's user name and password, committed before the
    // program reads it.
    QFile::copy(settingsPath(), guestPath);
    {
        JsonSettingsStore store(guestPath);
        store.writeText(SettingsKey, QStringLiteral("SQLUserName"), QStringLiteral("kvguest"));
        store.writeText(SettingsKey, QStringLiteral("SQLPassword"), QStringLiteral("guest-pw"));
        ASSERT_TRUE(store.commit());
    }

    struct Case
    {
        const char* role;
        QString settings;
        int status;
        const char* owners; // of the program's tables afterwards
    };
    // The guest's start ends with status 4 and leaves no tables. The owner role's start ends with
    // 0 and owns every table.
    const std::vector<Case> cases = {
        {"kvguest", guestPath, 4, ""},
        {"kelvamoran", settingsPath(), 0, "kelvamoran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program reads its settings from the given file and exits once started. The offscreen
        // platform lets it run without a display.
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), c.settings);
        env.insert(QStringLiteral("KELVAMORAN_EXIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      {});
        ASSERT_TRUE(program.waitForFinished(180000));
        EXPECT_EQ(program.exitCode(), c.status) << program.readAllStandardError().toStdString();

        // Checked through the site's own settings, whichever role the program ran as.
        const auto db = connect(parametersOf(settingsPath()));
        // Distinct owners joined by commas. With no tables there is no owner, and the guest case
        // expects an empty string.
        EXPECT_EQ(firstValue(*db, QStringLiteral("SELECT string_agg(DISTINCT tableowner, ',') "
                                                 "FROM pg_tables WHERE schemaname = 'public'")),
                  QLatin1String(c.owners));
        if (c.status == 0) {
            EXPECT_EQ(firstValue(*db, QStringLiteral("SELECT count(*) FROM pg_tables "
                                                     "WHERE schemaname = 'public'")),
                      // the eight tables, the audit trail, the operators, the crossings,
                      // the pictures
                      QStringLiteral("13"));
        }
    }
}

} // namespace
