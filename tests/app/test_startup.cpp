// Starts the real program unattended and checks what it leaves in its settings store.
#include "config/json_settings_store.h"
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
};

ProgramRun startProgram(const QString& settingsPath, const QString& workingFolder = {},
                        const QString& executable = {})
{
    QProcess program;
    if (!workingFolder.isEmpty()) {
        program.setWorkingDirectory(workingFolder);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), settingsPath);
    env.insert(QStringLiteral("KELVAMORAN_EXIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(executable.isEmpty()
                      ? qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran")
                      : executable,
                  {});
    EXPECT_TRUE(program.waitForFinished(120000)) << "the program did not end on its own";
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
}

TEST(Startup, NewStoreReceivesTheDatabaseDefaultsAsTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    startProgram(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject key = QJsonDocument::fromJson(file.readAll())
                                .object()
                                .value(QStringLiteral("Kelvamoran"))
                                .toObject();
    const std::pair<const char*, const char*> expected[] = {{"SQLUserName", "postgres"},
                                                            {"SQLPassword", "vintaroq"},
                                                            {"SQLConnection", "localhost"},
                                                            {"SQLport", "5432"}};
    for (const auto& [name, value] : expected) {
        const QJsonObject entry = key.value(QLatin1String(name)).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("type")).toString(), QStringLiteral("text")) << name;
        EXPECT_EQ(entry.value(QStringLiteral("value")).toString(), QLatin1String(value)) << name;
    }
    // "postgres" until the program has created its own database, then "Kelvamoran".
    const QString database = key.value(QStringLiteral("SQLDatabaseName"))
                                 .toObject()
                                 .value(QStringLiteral("value"))
                                 .toString();
    EXPECT_TRUE(database == QStringLiteral("postgres") || database == QStringLiteral("Kelvamoran"))
        << database.toStdString();
}

TEST(Startup, DamagedStoreIsReportedKeptAndReplacedByDefaults)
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
}

// Started the README's way, from the build folder, the program finds the help
// page the build put there; its title does not follow the executable's spelling.
// Started elsewhere it still finds the page beside itself.
TEST(Startup, HelpPageIsFoundFromTheStartFolderOrBesideTheProgram)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
    const QString build = qEnvironmentVariable("KELVAMORAN_BUILD_DIR");
    ASSERT_TRUE(QFile::exists(build + QStringLiteral("/Kelvamoran Help.html")));

    QTemporaryDir elsewhere;
    for (const QString& folder : {build, elsewhere.path()}) {
        SCOPED_TRACE(folder.toStdString());
        const ProgramRun run = startProgram(settings, folder);
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Help file not found")))
            << run.errors.toStdString();
    }
}

// A copy of the program with no page anywhere it looks says which file it
// wanted, spelled as the build ships it, and where else it looked.
TEST(Startup, MissingHelpPageIsReportedWithEveryFolderLookedIn)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.json"));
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
}

// A start that ends without a working database is not a success.
TEST(Startup, EndingWithoutADatabaseExitsWithAFailureStatus)
{
    struct Case
    {
        const char* port;
        int status;
    };
    // Port 1: nothing answers, the program ends at start. "54x2": it runs
    // without a database and ends so.
    for (const Case& c : {Case{"1", 2}, Case{"54x2", 3}}) {
        SCOPED_TRACE(c.port);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            kv::JsonSettingsStore store(path);
            store.createKey(QStringLiteral("Kelvamoran"));
            store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLConnection"),
                            QStringLiteral("127.0.0.1"));
            store.writeText(QStringLiteral("Kelvamoran"), QStringLiteral("SQLport"),
                            QLatin1String(c.port));
            ASSERT_TRUE(store.commit());
        }
        const ProgramRun run = startProgram(path);
        EXPECT_EQ(run.exitCode, c.status) << run.errors.toStdString();
    }
}

} // namespace
