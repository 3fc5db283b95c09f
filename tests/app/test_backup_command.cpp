#include "config/settings.h"
#include "db/database.h"
#include "db/database_setup.h"
#include "support/db_fixture.h"
#include "support/settings_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

struct CommandRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// kelvamoran run the way a scheduler runs it: no display, no platform plugin.
class BackupCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        try {
            s_cluster = std::make_unique<kvtest::PrivateCluster>(QStringLiteral("vintaroq"));
        } catch (const std::exception& error) {
            s_problem = QString::fromLocal8Bit(error.what());
        }
    }
    static void TearDownTestSuite() { s_cluster.reset(); }

    void SetUp() override
    {
        if (!s_cluster) {
            GTEST_FAIL() << "no private cluster: " << s_problem.toStdString();
        }
        kvtest::ServerAdmin(s_cluster->server(QStringLiteral("vintaroq")))
            .dropDatabase(ProgramDatabaseName);
        m_settings.store(SettingsKey,
                         {{QStringLiteral("SQLConnection"), s_cluster->host()},
                          {QStringLiteral("SQLport"), QString::number(s_cluster->port())}});
    }

    CommandRun run(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), m_settings.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      arguments);
        EXPECT_TRUE(program.waitForFinished(120000));
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    std::unique_ptr<Database> connect()
    {
        auto database = std::make_unique<Database>(QStringLiteral("commandCheck"));
        database->open(
            s_cluster->server(QStringLiteral("vintaroq")).parameters(ProgramDatabaseName));
        return database;
    }

    QStringList clients(Database& database)
    {
        SqlQuery query(database.connectionName(), QStringLiteral("clients"));
        query.setSql(QStringLiteral("SELECT \"NAME\" FROM \"Clients\" ORDER BY serial"));
        query.open();
        QStringList names;
        for (query.first(); !query.eof(); query.next()) {
            names.append(query.text(QStringLiteral("NAME")));
        }
        return names;
    }

    static std::unique_ptr<kvtest::PrivateCluster> s_cluster;
    static QString s_problem;
    kvtest::SettingsFile m_settings;
    QTemporaryDir m_folder;
};

std::unique_ptr<kvtest::PrivateCluster> BackupCommand::s_cluster;
QString BackupCommand::s_problem;

TEST_F(BackupCommand, BacksUpEveryTableAndRestoresOne)
{
    const QString folder = QDir(m_folder.path()).filePath(QStringLiteral("nightly"));
    CommandRun first =
        run({QStringLiteral("--backup"), folder}); // creates the database as a start does
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    {
        const std::unique_ptr<Database> database = connect();
        database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Acme'),(?)"),
                          {QStringLiteral(u"Bäcker")});
    }
    const CommandRun backup = run({QStringLiteral("--backup"), folder});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    for (const char* table : {"Clients", "Hotkeys", "Items", "Itemtransactions", "PasswordLog",
                              "Products", "Tickets", "Trucks"}) {
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QLatin1String(table) + ".bak"))) << table;
    }
    EXPECT_TRUE(backup.out.contains(QStringLiteral("Clients: 2 rows written to ") +
                                    QDir(folder).filePath(QStringLiteral("Clients.bak"))))
        << backup.out.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("Hotkeys: 27 rows written")));

    {
        const std::unique_ptr<Database> database = connect();
        database->execute(QStringLiteral("DELETE FROM \"Clients\""));
    }
    const CommandRun restore =
        run({QStringLiteral("--restore"), QDir(folder).filePath(QStringLiteral("Clients.bak"))});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.startsWith(QStringLiteral("Clients: 2 rows restored from ")))
        << restore.out.toStdString();
    const std::unique_ptr<Database> database = connect();
    EXPECT_EQ(clients(*database), (QStringList{QStringLiteral("Acme"), QStringLiteral(u"Bäcker")}));
}

TEST_F(BackupCommand, FailuresEndNonZeroAndSayWhy)
{
    const QString folder = m_folder.path();
    ASSERT_EQ(run({QStringLiteral("--backup"), folder}).exitCode, 0);
    const QString file = QDir(folder).filePath(QStringLiteral("Clients.bak"));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("cut short");
    damaged.close();
    const std::unique_ptr<Database> database = connect();
    database->execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Kept')"));

    const CommandRun restore = run({QStringLiteral("--restore"), file});
    EXPECT_EQ(restore.exitCode, 1);
    EXPECT_TRUE(restore.err.contains(QStringLiteral("Nothing was restored from")));
    EXPECT_TRUE(restore.err.contains(QStringLiteral("is incomplete"))) << restore.err.toStdString();
    EXPECT_EQ(clients(*database), QStringList{QStringLiteral("Kept")});

    EXPECT_EQ(run({QStringLiteral("--backup")}).exitCode, 2);

    m_settings.store(SettingsKey, {{QStringLiteral("SQLport"), QStringLiteral("1")}});
    const CommandRun unreachable = run({QStringLiteral("--backup"), folder});
    EXPECT_NE(unreachable.exitCode, 0);
    EXPECT_FALSE(unreachable.err.isEmpty());
}

} // namespace
