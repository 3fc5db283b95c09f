// Starts the real program unattended and checks what it leaves in its settings store.
#include "config/json_settings_store.h"
#include "support/db_fixture.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString errors;
    // Every connection the program opened, as the recorder noted it.
    QStringList connections;
};

// The program reaches only the test's own cluster: every other server is
// refused inside the program (tests/app/connect_recorder.cpp), and each
// connection it tried is noted.
class Startup : public kvtest::PrivateClusterSuite
{
protected:
    static QString ownServer()
    {
        return QStringLiteral("tcp %1 %2").arg(s_cluster->host()).arg(s_cluster->port());
    }

    // A settings file naming the test's cluster and nothing else.
    static void pointAtOwnServer(const QString& path, const QString& port = {})
    {
        kv::JsonSettingsStore store(path);
        store.createKey(QStringLiteral("Kelvamoran"));
        store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLConnection"),
                        s_cluster->host());
        store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport"),
                        port.isEmpty() ? QString::number(s_cluster->port()) : port);
        ASSERT_TRUE(store.commit());
    }

    static ProgramRun startProgram(const QString& settingsPath, const QString& workingFolder = {},
                                   const QString& executable = {})
    {
        QTemporaryDir logDir;
        const QString log = logDir.filePath(QStringLiteral("connections"));
        QProcess program;
        if (!workingFolder.isEmpty()) {
            program.setWorkingDirectory(workingFolder);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), settingsPath);
        env.insert(QStringLiteral("KELVAMORAN_EXIT_AFTER_START"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"),
                   qEnvironmentVariable("KELVAMORAN_CONNECT_RECORDER"));
        env.insert(QStringLiteral("KELVAMORAN_CONNECT_LOG"), log);
        env.insert(QStringLiteral("KELVAMORAN_CONNECT_ALLOW"), ownServer().mid(4));
        // An instrumented program wants its runtime first; the recorder goes before it.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
        program.setProcessEnvironment(env);
        program.start(executable.isEmpty() ? qEnvironmentVariable("KELVAMORAN_BUILD_DIR") +
                                                 QStringLiteral("/kelvamoran")
                                           : executable,
                      {});
        EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end on its own";
        ProgramRun run{
            program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()), {}};
        QFile noted(log);
        if (noted.open(QIODevice::ReadOnly)) {
            run.connections =
                QString::fromUtf8(noted.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return run;
    }

    // The connections to database servers: the printing system's port (631),
    // which the printer list asks, is refused too, but it serves no data.
    static QStringList databaseConnections(const ProgramRun& run)
    {
        QStringList found;
        for (const QString& connection : run.connections) {
            if (!connection.endsWith(QLatin1String(" 631 refused"))) {
                found << connection;
            }
        }
        return found;
    }

    // The program reached its server and tried no other.
    static void expectOnlyOwnServer(const ProgramRun& run)
    {
        const QStringList connections = databaseConnections(run);
        EXPECT_FALSE(connections.isEmpty()) << "no connection was noted";
        for (const QString& connection : connections) {
            EXPECT_EQ(connection, ownServer()) << run.errors.toStdString();
        }
    }
};

// The store names only the server; the program writes the other defaults.
TEST_F(Startup, NewStoreReceivesTheDatabaseDefaultsAsTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    pointAtOwnServer(path);
    const ProgramRun run = startProgram(path);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    expectOnlyOwnServer(run);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject key = QJsonDocument::fromJson(file.readAll())
                                .object()
                                .value(QStringLiteral("Kelvamoran"))
                                .toObject();
    const QString port = QString::number(s_cluster->port());
    const std::pair<const char*, QString> expected[] = {{"SQLUserName", "postgres"},
                                                        {"SQLPassword", "vintaroq"},
                                                        {"SQLConnection", s_cluster->host()},
                                                        {"SQLport", port}};
    for (const auto& [name, value] : expected) {
        const QJsonObject entry = key.value(QLatin1String(name)).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("type")).toString(), QStringLiteral("text")) << name;
        EXPECT_EQ(entry.value(QStringLiteral("value")).toString(), value) << name;
    }
    // "postgres" until the program has created its own database, then "Kelvamoran".
    const QString database = key.value(QStringLiteral("SQLDatabaseName"))
                                 .toObject()
                                 .value(QStringLiteral("value"))
                                 .toString();
    EXPECT_TRUE(database == QStringLiteral("postgres") || database == QStringLiteral("Kelvamoran"))
        << database.toStdString();
}

// The defaults name the usual server of a site; the recorder refuses it.
TEST_F(Startup, DamagedStoreIsReportedKeptAndReplacedByDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ this is not json");
    damaged.close();

    const ProgramRun run = startProgram(path);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("settings file could not be read")))
        << run.errors.toStdString();
    const QStringList kept =
        QDir(dir.path()).entryList({QStringLiteral("settings.json.damaged-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(dir.filePath(kept.front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{ this is not json"));
    kv::JsonSettingsStore store(path);
    EXPECT_EQ(store.readText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLPassword")),
              QStringLiteral("vintaroq"));
    const QStringList connections = databaseConnections(run);
    EXPECT_FALSE(connections.isEmpty());
    for (const QString& connection : connections) {
        EXPECT_TRUE(connection == QLatin1String("tcp 127.0.0.1 5432 refused") ||
                    connection == QLatin1String("tcp ::1 5432 refused"))
            << connection.toStdString();
    }
}

// Started the README's way, from the build folder, the program finds the help
// page the build put there; its title does not follow the executable's spelling.
// Started elsewhere it still finds the page beside itself.
TEST_F(Startup, HelpPageIsFoundFromTheStartFolderOrBesideTheProgram)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    pointAtOwnServer(settings);
    const QString build = qEnvironmentVariable("KELVAMORAN_BUILD_DIR");
    ASSERT_TRUE(QFile::exists(build + QStringLiteral("/Kelvamoran Help.html")));

    QTemporaryDir elsewhere;
    for (const QString& folder : {build, elsewhere.path()}) {
        SCOPED_TRACE(folder.toStdString());
        const ProgramRun run = startProgram(settings, folder);
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Help file not found")))
            << run.errors.toStdString();
        expectOnlyOwnServer(run);
    }
}

// A copy of the program with no page anywhere it looks says which file it
// wanted, spelled as the build ships it, and where else it looked.
TEST_F(Startup, MissingHelpPageIsReportedWithEveryFolderLookedIn)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    pointAtOwnServer(settings);
    QTemporaryDir bin;
    const QString copy = bin.filePath(QStringLiteral("kelvamoran"));
    ASSERT_TRUE(QFile::copy(
        qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"), copy));
    QTemporaryDir elsewhere;
    const ProgramRun run = startProgram(settings, elsewhere.path(), copy);
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("Help file not found: %1/Kelvamoran Help.html (nor in %2/ or ")
            .arg(elsewhere.path(), bin.path())))
        << run.errors.toStdString();
    expectOnlyOwnServer(run);
}

// A start that ends without a working database is not a success.
TEST_F(Startup, EndingWithoutADatabaseExitsWithAFailureStatus)
{
    struct Case
    {
        const char* port;
        int status;
        QStringList connections;
    };
    // Port 1: nothing answers, the program ends at start. "54x2": it runs
    // without a database and ends so, having tried no server at all.
    const Case cases[] = {{"1", 2, {QStringLiteral("tcp 127.0.0.1 1 refused")}}, {"54x2", 3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        pointAtOwnServer(path, QLatin1String(c.port));
        const ProgramRun run = startProgram(path);
        EXPECT_EQ(run.exitCode, c.status) << run.errors.toStdString();
        EXPECT_EQ(databaseConnections(run), c.connections);
    }
}

} // namespace
