#pragma once

// Database tests: link kv_test_db. Each test of a DbFixture gets a database of
// its own on the server that `make test` starts (KELVAMORAN_TEST_PG*), with the
// program's schema created and a connected kv::Database; the database is
// dropped afterwards. A missing server fails the test, it never skips.

#include "db/database.h"
#include "support/qt_printers.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kvtest {

// The test server's address and the role tests use.
struct TestServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;

    // Nothing when a KELVAMORAN_TEST_PG* variable is missing; why lands in *problem.
    static std::optional<TestServer> fromEnvironment(QString* problem = nullptr);
    kv::ConnectionParameters parameters(const QString& databaseName) const;
};

// Runs statements on the server's "postgres" database: creating and dropping
// the databases of tests, ending other sessions. Throws kv::DbError.
class ServerAdmin
{
public:
    explicit ServerAdmin(const TestServer& server);
    ~ServerAdmin();
    ServerAdmin(const ServerAdmin&) = delete;
    ServerAdmin& operator=(const ServerAdmin&) = delete;

    void execute(const QString& statement, const QVariantList& values = {});
    void createDatabase(const QString& name);
    void dropDatabase(const QString& name);
    bool databaseExists(const QString& name);
    // Ends every other session on the database, the way a server restart would.
    void terminateSessions(const QString& databaseName);
    // Lets new sessions reach the database, or turns them away as a server
    // that is down would.
    void allowConnections(const QString& databaseName, bool allowed);

private:
    std::unique_ptr<kv::Database> m_db;
};

// A database name no other test uses, made from the current test's name.
QString UniqueDatabaseName();

class DbFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    kv::Database& db() { return *m_db; }
    const TestServer& server() const { return *m_server; }
    const QString& databaseName() const { return m_databaseName; }
    ServerAdmin& admin() { return *m_admin; }
    // A second connection to the test's database, as another workstation would hold.
    std::unique_ptr<kv::Database> openSecondConnection();

private:
    std::optional<TestServer> m_server;
    std::unique_ptr<ServerAdmin> m_admin;
    QString m_databaseName;
    std::unique_ptr<kv::Database> m_db;
};

// A PostgreSQL cluster of a test's own on a free port (scripts/pgcluster.sh,
// found through KELVAMORAN_PGCLUSTER), for tests that need the literal
// "Kelvamoran" database or another password for role postgres.
class PrivateCluster
{
public:
    // Initialises and starts the cluster; throws kv::Error when that fails.
    explicit PrivateCluster(const QString& postgresPassword);
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    TestServer server(const QString& password) const;
    // Stops the server and starts it again on the same port, as a site's
    // server restart or outage would.
    void stop();
    void start();

private:
    QString script(const QStringList& arguments) const;

    QTemporaryDir m_work;
    QString m_dataDir;
    int m_port = 0;
    bool m_started = false;
};

// A suite whose tests share one private cluster, started once for the suite
// with the password "vintaroq" for role postgres; each test fails at once
// when the cluster could not be started.
class PrivateClusterSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { s_cluster.reset(); }
    void SetUp() override;

    static inline std::unique_ptr<PrivateCluster> s_cluster;
    static inline QString s_problem;
};

} // namespace kvtest
