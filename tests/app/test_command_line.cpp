// The three programs answer --help and --version and refuse what they cannot
// take, with no display and no database: a scheduled job never waits on a window.
#include "core/version.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One run's exit status, -1 when the process did not exit normally, and its decoded output.
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

class CommandLine : public ::testing::Test
{
protected:
    // Starts a built program with no display variables, in the temporary folder, and waits up to
    // 60 s. A program still running then is killed, so a waiting window fails the test rather than
    // hanging it.
    ProgramRun run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QLatin1String(name));
        }
        // A settings file that must never be made: nothing here reads the settings.
        env.insert(QStringLiteral("KELVAMORAN_SETTINGS"), settingsPath());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_folder.path());
        process.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QLatin1Char('/') + program,
                      arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << "still running: a window waits";
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString settingsPath() const { return m_folder.filePath(QStringLiteral("settings.json")); }

    QTemporaryDir m_folder;
};

// The binaries that the version-and-help test runs, all from KELVAMORAN_BUILD_DIR.
const char* const Programs[] = {"kelvamoran", "kelvamoran-scale-sim", "kelvamoran-scale-monitor"};

TEST_F(CommandLine, VersionAndHelpNeedNeitherDisplayNorDatabase)
{
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const ProgramRun version = run(QLatin1String(program), {QStringLiteral("--version")});
        EXPECT_EQ(version.status, 0) << version.err.toStdString();
        // The version line is the program name, a space and the shared version string.
        EXPECT_EQ(version.out.trimmed(),
                  QStringLiteral("%1 %2").arg(QLatin1String(program), kv::ProgramVersion()));

        const ProgramRun help = run(QLatin1String(program), {QStringLiteral("--help")});
        EXPECT_EQ(help.status, 0) << help.err.toStdString();
        // "sage:" and "xit status" match Usage or usage and Exit or exit, so either capitalisation
        // passes.
        EXPECT_TRUE(help.out.contains(QStringLiteral("sage:"))) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version")));
        EXPECT_TRUE(help.out.contains(QStringLiteral("xit status"))) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }
    // The settings file was never made, so neither flag touched the settings.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

// The main program's help must name each mode in its argument form.
TEST_F(CommandLine, ProgramHelpListsEveryModeWithItsArguments)
{
    const ProgramRun help = run(QStringLiteral("kelvamoran"), {QStringLiteral("--help")});
    for (const char* mode :
         {"--report goods|client|truck|item|crossings --from YYYY-MM-DD", "--backup FOLDER",
          "--restore FILE", "--set-supervisor-password", "[TEST] [IP<address>]"}) {
        EXPECT_TRUE(help.out.contains(QLatin1String(mode))) << mode;
    }
}

TEST_F(CommandLine, UnknownOptionsAndMisspeltModesAreRefusedWithTheUsage)
{
    struct Case
    {
        const char* program;
        QStringList arguments;
        const char* says;
    };
    // Misspelt options, stray arguments and a missing value; each must end with status 2, print
    // the usage on standard error, and print nothing on standard output.
    const Case cases[] = {
        {"kelvamoran", {"--site-publsh"}, "Unknown option: --site-publsh"},
        {"kelvamoran", {"--backpu", "/tmp/kelvamoran-never"}, "Unknown option: --backpu"},
        {"kelvamoran", {"build"}, "Unexpected argument: build"},
        {"kelvamoran", {"--backup", "/tmp/kelvamoran-never", "--now"}, "Unknown option: --now"},
        {"kelvamoran-scale-sim", {"--modle", "RINSTROM"}, "Unknown option 'modle'"},
        {"kelvamoran-scale-sim", {"--model", "RINSTROM", "loose"}, "Unexpected argument: loose"},
        {"kelvamoran-scale-monitor", {"--seconds"}, "Missing value after '--seconds'"},
        {"kelvamoran-scale-monitor", {"--device", "/dev/null", "now"}, "Unexpected argument: now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun refused = run(QLatin1String(c.program), c.arguments);
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(refused.err.contains(QLatin1String(c.says))) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("sage:"))) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    }
    // The refused backup runs must not have made their target folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/kelvamoran-never")));
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

} // namespace
