/*
 * Creates and removes the PostgreSQL databases that database tests run against. TestServer reads
 * the server address and role from the environment. ServerAdmin holds one connection to the
 * server's postgres database and runs the create, drop, session-ending and connection-toggling
 * statements there. DbFixture::SetUp chains these steps: read the server, open the admin
 * connection, create a uniquely named database, connect to it and build the schema; TearDown
 * closes the test's connection before dropping the database. PrivateCluster instead drives a shell
 * script to initialise, start and stop a cluster in a temporary folder, and PrivateClusterSuite
 * shares one such cluster across a suite's tests.
 */
#include "db_fixture.h"

#include "db/db_error.h"
#include "db/quote_identifier.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>

namespace kvtest {

namespace {

// A process-wide counter shared by every connection name made in this file; it is atomic so that
// concurrent callers still get distinct numbers.
std::atomic<int> connectionCounter{0};

// Gives each kv::Database a name that no other connection in the process has. For example, stem
// kvtest_db with the counter at 2 becomes kvtest_db_3; the pre-increment makes numbering start at
// 1.
QString nextConnectionName(const char* stem)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(++connectionCounter);
}

} // namespace

std::optional<TestServer> TestServer::fromEnvironment(QString* problem)
{
    TestServer server;
    QStringList missing;
    // Records the name of each empty variable, so the message lists every missing variable at once
    // rather than only the first.
    const auto read = [&missing](const char* name) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty()) {
            missing.append(QLatin1String(name));
        }
        return value;
    };
    server.host = read("KELVAMORAN_TEST_PGHOST");
    const QString port = read("KELVAMORAN_TEST_PGPORT");
    server.user = read("KELVAMORAN_TEST_PGUSER");
    server.password = read("KELVAMORAN_TEST_PGPASSWORD");
    if (!missing.isEmpty()) {
        if (problem) {
            *problem =
                QStringLiteral("%1 not set: run the tests with `make test` or scripts/test.sh")
                    .arg(missing.join(QStringLiteral(", ")));
        }
        return std::nullopt;
    }
    // A port that is set but not numeric becomes 0 here.
    server.port = port.toInt();
    return server;
}

kv::ConnectionParameters TestServer::parameters(const QString& databaseName) const
{
    return {host, port, databaseName, user, password};
}

ServerAdmin::ServerAdmin(const TestServer& server)
    : m_db(std::make_unique<kv::Database>(nextConnectionName("kvtest_admin")))
{
    // Connects to the postgres database because PostgreSQL cannot drop a database while the
    // session doing the drop is connected to it.
    m_db->open(server.parameters(QStringLiteral("postgres")));
}

ServerAdmin::~ServerAdmin() = default;

void ServerAdmin::execute(const QString& statement, const QVariantList& values)
{
    m_db->execute(statement, values);
}

void ServerAdmin::createDatabase(const QString& name)
{
    // The name is quoted into the text because CREATE DATABASE takes no bound parameters.
    execute(QStringLiteral("CREATE DATABASE ") + kv::QuoteIdentifier(name));
}

void ServerAdmin::dropDatabase(const QString& name)
{
    // IF EXISTS lets TearDown call this even when creation failed. WITH (FORCE) ends sessions that
    // are still connected, such as one from openSecondConnection, instead of failing on them.
    execute(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kv::QuoteIdentifier(name)));
}

bool ServerAdmin::databaseExists(const QString& name)
{
    // A non-empty result means pg_database has a row with this name.
    kv::SqlQuery query(m_db->connectionName(), QStringLiteral("adminQuery"));
    query.setSql(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name});
    query.open();
    return !query.isEmpty();
}

void ServerAdmin::terminateSessions(const QString& databaseName)
{
    // pid <> pg_backend_pid() spares the admin's own session, which matters only when the named
    // database is postgres itself.
    kv::SqlQuery query(m_db->connectionName(), QStringLiteral("adminQuery"));
    // Waits for each backend to end: a session that has only been signalled may still answer.
    query.setSql(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                "WHERE datname = ? AND pid <> pg_backend_pid()"),
                 {databaseName});
    query.open();
}

void ServerAdmin::allowConnections(const QString& databaseName, bool allowed)
{
    // The flag is spelled into the statement because ALTER DATABASE takes no parameters. Setting
    // false turns away new sessions but leaves existing ones connected; terminateSessions ends
    // those.
    m_db->execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                      .arg(kv::QuoteIdentifier(databaseName),
                           allowed ? QStringLiteral("true") : QStringLiteral("false")));
}

QString UniqueDatabaseName()
{
    static std::atomic<int> counter{0};
    // The pid keeps names apart across parallel test processes, and the counter keeps them apart
    // within one process. For example, pid 4120, the second call and test DropsOldRows give
    // kvt_4120_2_dropsoldrows.
    QString name =
        QStringLiteral("kvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // Outside a running test there is no test info, so the name is only the prefix, pid and
    // counter.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        QString test = QString::fromLatin1(info->name()).toLower();
        test.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
        name += QLatin1Char('_') + test;
    }
    // PostgreSQL truncates identifiers to 63 bytes. All characters here are ASCII, so cutting at
    // 63 keeps the stored name equal to the one passed to CREATE and DROP; only the test-name tail
    // is shortened.
    return name.left(63);
}

void DbFixture::SetUp()
{
    QString problem;
    m_server = TestServer::fromEnvironment(&problem);
    if (!m_server) {
        // GTEST_FAIL returns from SetUp. gtest then skips the test body but still runs TearDown,
        // which copes with members that are still empty.
        GTEST_FAIL() << problem.toStdString();
    }
    try {
        m_admin = std::make_unique<ServerAdmin>(*m_server);
        // The name is stored before the create, so TearDown attempts a drop even if the create,
        // the connect or the schema step throws.
        m_databaseName = UniqueDatabaseName();
        m_admin->createDatabase(m_databaseName);
        m_db = std::make_unique<kv::Database>(nextConnectionName("kvtest_db"));
        m_db->open(m_server->parameters(m_databaseName));
        kv::CreateSchema(*m_db);
    } catch (const std::exception& error) {
        GTEST_FAIL() << "test database not ready: " << error.what();
    }
}

void DbFixture::TearDown()
{
    // The test's connection is closed first so that the drop does not have to force it off.
    m_db.reset();
    if (m_admin && !m_databaseName.isEmpty()) {
        try {
            m_admin->dropDatabase(m_databaseName);
        } catch (const std::exception& error) {
            // A non-fatal failure lets TearDown continue and still release the admin connection.
            ADD_FAILURE() << "test database not dropped: " << error.what();
        }
    }
    m_admin.reset();
}

std::unique_ptr<kv::Database> DbFixture::openSecondConnection()
{
    auto second = std::make_unique<kv::Database>(nextConnectionName("kvtest_second"));
    // Needs a successful SetUp, because m_server is dereferenced without a check.
    second->open(m_server->parameters(m_databaseName));
    return second;
}

// QTemporaryDir replaces XXXXXX with a unique suffix. The folder and the cluster data are removed
// when m_work is destroyed, which happens after the destructor body has stopped the server.
PrivateCluster::PrivateCluster(const QString& postgresPassword)
    : m_work(QDir(qEnvironmentVariable("KELVAMORAN_TEST_WORK", QDir::tempPath()))
                 .absoluteFilePath(QStringLiteral("cluster-XXXXXX")))
{
    if (!m_work.isValid()) {
        throw kv::Error(
            QStringLiteral("no folder for a private cluster: %1").arg(m_work.errorString()));
    }
    // The server may run as another user, which must reach the data folder.
    QFile::setPermissions(m_work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    m_dataDir = m_work.filePath(QStringLiteral("data"));
    script({QStringLiteral("init"), m_dataDir, postgresPassword});
    // Another test may take the free port between the choice and the start.
    for (int attempt = 1;; ++attempt) {
        // freeport prints a port number; trimmed drops the trailing newline before toInt.
        m_port = script({QStringLiteral("freeport")}).trimmed().toInt();
        try {
            start();
            return;
        } catch (const kv::Error& error) {
            if (attempt == 5 || !error.message().contains(QStringLiteral("already in use"))) {
                throw;
            }
        }
    }
}

void PrivateCluster::stop()
{
    script({QStringLiteral("stop"), m_dataDir});
    m_started = false;
}

void PrivateCluster::start()
{
    script(
        {QStringLiteral("start"), m_dataDir, QString::number(m_port), QStringLiteral("throwaway")});
    // m_started changes only after the script succeeds, so the destructor stops only a server that
    // is running.
    m_started = true;
}

PrivateCluster::~PrivateCluster()
{
    // Errors are swallowed because a destructor must not throw.
    if (m_started) {
        try {
            script({QStringLiteral("stop"), m_dataDir});
        } catch (const std::exception&) {
        }
    }
}

TestServer PrivateCluster::server(const QString& password) const
{
    // Uses the postgres role with the given password.
    return {host(), m_port, QStringLiteral("postgres"), password};
}

QString PrivateCluster::script(const QStringList& arguments) const
{
    // KELVAMORAN_PGCLUSTER overrides the script path; otherwise the script is taken from scripts
    // under KELVAMORAN_SOURCE_DIR.
    QString path = qEnvironmentVariable("KELVAMORAN_PGCLUSTER");
    if (path.isEmpty()) {
        path = QDir(qEnvironmentVariable("KELVAMORAN_SOURCE_DIR"))
                   .filePath(QStringLiteral("scripts/pgcluster.sh"));
    }
    QProcess process;
    // Running the script through bash means it need not be executable.
    process.start(QStringLiteral("bash"), QStringList{path} + arguments);
    // A two-minute bound. A timeout, crash or non-zero exit each becomes a kv::Error naming the
    // subcommand and carrying stderr; the constructor's retry inspects that text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw kv::Error(
            QStringLiteral("pgcluster.sh %1 failed: %2")
                .arg(arguments.value(0), QString::fromLocal8Bit(process.readAllStandardError())));
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void PrivateClusterSuite::SetUpTestSuite()
{
    try {
        // Runs once before the suite's first test. A failure is kept rather than thrown, so each
        // test can report it and s_cluster stays null.
        s_cluster = std::make_unique<PrivateCluster>(QStringLiteral("vintaroq"));
    } catch (const std::exception& error) {
        s_problem = QString::fromLocal8Bit(error.what());
    }
}

void PrivateClusterSuite::SetUp()
{
    if (!s_cluster) {
        GTEST_FAIL() << "no private cluster: " << s_problem.toStdString();
    }
}

} // namespace kvtest
