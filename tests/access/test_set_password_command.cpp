// The installer's command that sets the supervisor password, over a real
// pseudo-terminal: nothing typed is echoed, and only a hash is stored.

#include "access/password_hash.h"
#include "access/set_password_command.h"
#include "config/settings.h"
#include "support/settings_file.h"
#include "support/wait_until.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace kv;
using kvtest::waitUntil;

namespace {

// Owns a pseudo-terminal pair. The command under test reads from and writes to the slave end,
// while the test types keystrokes into the master and reads the screen back from it.
class Terminal
{
public:
    Terminal()
    {
        // A failure is recorded but construction goes on with both descriptors at -1. The master
        // is then made non-blocking, so screen() stops once nothing is waiting instead of hanging.
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
        }
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    // Each Terminal closes both of its descriptors. Copying is deleted so that two objects never
    // close the same pair.
    ~Terminal()
    {
        ::close(m_master);
        ::close(m_slave);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    int slave() const { return m_slave; }
    // Reads the slave's local modes, where the command is expected to clear ECHO while a password
    // is typed and set it again afterwards. The result of tcgetattr is not checked, so a failed
    // call reads as zeroed flags, which means not echoing.
    bool echoing() const
    {
        termios mode{};
        ::tcgetattr(m_slave, &mode);
        return (mode.c_lflag & ECHO) != 0;
    }
    void type(const QByteArray& keys) const
    {
        // An ASSERT inside a void helper returns only from type(), not from the test. A short
        // write is still reported as a failure.
        ASSERT_EQ(::write(m_master, keys.constData(), static_cast<size_t>(keys.size())),
                  keys.size());
    }
    // Everything the program wrote to the screen so far.
    QByteArray screen()
    {
        // Reads until read returns 0, or -1 with EAGAIN once the non-blocking master is drained.
        // Everything read is appended to m_screen, so each call returns all output since
        // construction, not just what is new.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            m_screen.append(buffer, n);
        }
        return m_screen;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_screen;
};

// Runs the command on the terminal, typing each answer once its prompt is
// on the screen and echo is off.
int runCommand(Terminal& terminal, const QList<QByteArray>& answers)
{
    // The answer at index i is typed only after the text at index i has appeared on the screen.
    static const char* const prompts[] = {"New Supervisor password", "Re-enter"};
    int status = -1;
    // The command blocks reading the slave, so it runs on its own thread while this thread plays
    // the operator at the master. status is written only by that thread and read after join().
    std::thread command([&] {
        status = SetPasswordFromTerminal(QStringLiteral("Supervisor"), terminal.slave(),
                                         terminal.slave());
    });
    for (int i = 0; i < answers.size(); ++i) {
        // Waiting for echo to be off, and not just for the prompt, matters. The prompt can be
        // printed before ECHO is cleared, and keys typed in that gap would be echoed back.
        waitUntil([&] { return terminal.screen().contains(prompts[i]) && !terminal.echoing(); },
                  10000);
        // Checked again after waiting, so a prompt that never turned echo off is reported with the
        // index of the answer concerned.
        EXPECT_FALSE(terminal.echoing()) << "answer " << i;
        terminal.type(answers.at(i));
    }
    // Joining before returning makes sure status has been set and that the lambda's references to
    // locals are still valid.
    command.join();
    return status;
}

// Matching answers give status 0 and restored echo. The typed password appears neither on the
// screen nor in the settings file, and the stored value only passes PasswordMatches.
TEST(SetPasswordCommand, StoresAHashWithoutEchoingWhatWasTyped)
{
    kvtest::SettingsFile settings;
    Terminal terminal;
    EXPECT_EQ(runCommand(terminal, {"Gate42\n", "Gate42\n"}), 0);
    EXPECT_TRUE(terminal.echoing()); // the terminal is left as it was
    const QByteArray screen = terminal.screen();
    EXPECT_TRUE(screen.contains("New Supervisor password")) << screen.constData();
    EXPECT_TRUE(screen.contains("password was stored")) << screen.constData();
    // Had echo been on while typing, "Gate42" would appear here.
    EXPECT_FALSE(screen.contains("Gate42")) << screen.constData();

    const QString stored =
        settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).value_or(QString());
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("Gate42")));
    QFile file(settings.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw file is searched too, so plaintext stored under any other key would also be caught.
    EXPECT_FALSE(file.readAll().contains("Gate42"));
}

// Each refusal must end with status 1 and leave no SupervisorPassword key. The long case gives a
// single answer because the refusal comes before a second prompt: 65 'x' is one more than the 64
// allowed.
TEST(SetPasswordCommand, RefusalsChangeNothing)
{
    struct Case
    {
        QList<QByteArray> answers;
        const char* says;
    };
    const Case cases[] = {
        {{"abc\n", "abd\n"}, "New Passwords Do Not Match"},
        {{QByteArray(65, 'x') + "\n"}, "longer than 64 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // A fresh settings file and terminal for each case keep one case's output or stored value
        // from satisfying the next.
        kvtest::SettingsFile settings;
        Terminal terminal;
        EXPECT_EQ(runCommand(terminal, c.answers), 1);
        EXPECT_TRUE(terminal.screen().contains(c.says)) << terminal.screen().constData();
        EXPECT_FALSE(settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).has_value());
    }
}

TEST(SetPasswordCommand, WhatIsStoredIsWhatIsSaid)
{
    struct Case
    {
        QByteArray answer;
        bool none; // no password is set afterwards
        const char* says;
    };
    // Nine digits and exactly 64 characters, the limit, are both stored. Typing "NIL" twice
    // instead leaves no password, and the screen must then not say "was stored".
    const Case cases[] = {
        {"123456789", false, "The Supervisor password was stored."},
        {QByteArray(64, 'k'), false, "The Supervisor password was stored."},
        {"NIL", true, "\"NIL\" stands for no password: the Supervisor password is now empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.constData());
        kvtest::SettingsFile settings;
        Terminal terminal;
        EXPECT_EQ(runCommand(terminal, {c.answer + "\n", c.answer + "\n"}), 0);
        const QByteArray screen = terminal.screen();
        EXPECT_TRUE(screen.contains(c.says)) << screen.constData();
        EXPECT_EQ(screen.contains("was stored"), !c.none) << screen.constData();
        const QString stored =
            settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).value_or(QString());
        EXPECT_EQ(IsNoPassword(stored), c.none);
        if (!c.none) {
            EXPECT_TRUE(PasswordMatches(stored, QString::fromLatin1(c.answer)));
        }
    }
}

// The real program runs as a separate process because the keys kill it. Ctrl-C and Ctrl-backslash
// are the terminal's usual interrupt and quit characters, which the line discipline turns into
// SIGINT and SIGQUIT for the foreground process.
TEST(SetPasswordCommand, AStopSignalAtThePromptGivesTheTerminalItsEchoBack)
{
    struct Case
    {
        const char* keys; // what the operator presses at the first prompt
        int signal;       // what the program dies of
    };
    const Case cases[] = {
        {"\x03", SIGINT},  // Ctrl-C
        {"\x1c", SIGQUIT}, // Ctrl-backslash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        kvtest::SettingsFile settings;
        Terminal terminal;
        // The terminal starts out echoing, so the final check proves that echo was restored after
        // being turned off, not that it was never touched.
        ASSERT_TRUE(terminal.echoing());
        const int slave = terminal.slave();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the program at this case's temporary settings file, so the final check sees only
        // what this run stored.
        environment.insert(QStringLiteral("KELVAMORAN_SETTINGS"), settings.path());
        program.setProcessEnvironment(environment);
        // The pseudo-terminal becomes the program's controlling terminal.
        program.setChildProcessModifier([slave] {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, STDIN_FILENO);
            ::dup2(slave, STDOUT_FILENO);
            ::dup2(slave, STDERR_FILENO);
        });
        program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                      {SetSupervisorPasswordOption});
        ASSERT_TRUE(program.waitForStarted(10000));
        waitUntil(
            [&] {
                return terminal.screen().contains("New Supervisor password") && !terminal.echoing();
            },
            30000);
        ASSERT_FALSE(terminal.echoing()) << terminal.screen().constData();
        terminal.type(c.keys);
        ASSERT_TRUE(program.waitForFinished(30000));
        // CrashExit means the process was ended by the signal rather than returning an exit code.
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(terminal.echoing());
        EXPECT_FALSE(settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).has_value());
    }
}

// An empty line answered twice stores exactly the NoPassword value.
TEST(SetPasswordCommand, AnEmptyAnswerMeansNoPassword)
{
    kvtest::SettingsFile settings;
    Terminal terminal;
    EXPECT_EQ(runCommand(terminal, {"\n", "\n"}), 0);
    EXPECT_EQ(settings.read(SettingsKey, QStringLiteral("SupervisorPassword")), NoPassword);
}

TEST(SetPasswordCommand, TheProgramTakesTheOptionWithoutOpeningAWindow)
{
    kvtest::SettingsFile settings;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVAMORAN_SETTINGS"), settings.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // no display is needed at all
    program.setProcessEnvironment(environment);
    // Without a controlling terminal it reads standard input, as from an install script.
    program.setChildProcessModifier([] { ::setsid(); });
    program.start(qEnvironmentVariable("KELVAMORAN_BUILD_DIR") + QStringLiteral("/kelvamoran"),
                  {SetSupervisorPasswordOption});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Both answers are written and then the write channel is closed, so the program meets end of
    // input right after them.
    program.write("Yard9\nYard9\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    const QString stored =
        settings.read(SettingsKey, QStringLiteral("SupervisorPassword")).value_or(QString());
    EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("Yard9")));
    // The answers must not come back on standard output either.
    EXPECT_FALSE(program.readAllStandardOutput().contains("Yard9"));
}

} // namespace
