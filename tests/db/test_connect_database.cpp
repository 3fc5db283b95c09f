/*
 * Tests how the program picks its database server and connects. It covers the IP argument that
 * overrides the configured server for one run, the ordered connection attempts built from the
 * settings, and the advice text shown on failure. It also checks what a clear-text server
 * receives. ConnectTest points the global Settings at the fixture's server, a SettingsFile shows
 * what was or was not written back, and ScopedPresenter records the messages that would be shown.
 */
#include "config/database_settings_window.h"
#include "core/errors.h"
#include "db/connect_database.h"
#include "db/database_setup.h"
#include "support/db_fixture.h"
#include "support/modal_watch.h"
#include "support/screenshots.h"
#include "support/script_server.h"
#include "support/scripted_presenter.h"
#include "support/settings_file.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

using namespace kv;

namespace {

// Only the program name is given, so no argument can override the configured server.
const QStringList NoArguments{QStringLiteral("kelvamoran")};

struct ArgumentCase
{
    QStringList arguments;
    const char* server;
};

class IpArgument : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(IpArgument, SelectsTheServerForTheRun)
{
    EXPECT_EQ(ServerFromArguments(GetParam().arguments, QStringLiteral("configured")),
              QString::fromLatin1(GetParam().server));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, IpArgument,
    ::testing::Values(
        ArgumentCase{{"kelvamoran"}, "configured"},
        ArgumentCase{{"kelvamoran", "IP127.0.0.1"}, "127.0.0.1"},
        ArgumentCase{{"kelvamoran", "TEST", "IPfirst", "IPsecond"}, "second"}, // the later one wins
        ArgumentCase{{"kelvamoran", "a", "b", "c", "IP10.0.0.1"},
                     "configured"}, // only three are read
        ArgumentCase{{"kelvamoran", "xIP10.0.0.1"},
                     "P10.0.0.1"}, // characters 3 to 20, as they fall
        ArgumentCase{{"kelvamoran", "IPa-very-long-server-name.example"}, "a-very-long-server"},
        ArgumentCase{{"kelvamoran", "ip10.0.0.1"}, "configured"}));

// The fallbacks follow only when no password is configured; a configured one
// is the site's own and the only one sent.
TEST(ConnectionAttempts, FallbacksFollowOnlyWhenNoPasswordIsConfigured)
{
    SettingsRecord settings;
    settings.SQLDatabaseName = QStringLiteral("mine");
    settings.SQLConnection = QStringLiteral("server");
    settings.SQLUserName = QStringLiteral("user");
    settings.SQLPort = QStringLiteral("6543");
    settings.SQLSSLMode = QStringLiteral("require");
    settings.SQLFallbackPassword1 = QStringLiteral("one");
    settings.SQLFallbackPassword2 = QStringLiteral("two");
    // A configured password is the only attempt. Without one, the configured database is tried
    // with no password. Next comes the database named by the second argument with fallbacks one
    // then two, and last postgres with them reversed.
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"typed", {"mine/typed"}},
        {"", {"mine/", "Kelvamoran/one", "Kelvamoran/two", "postgres/two", "postgres/one"}},
    };
    for (const auto& [password, expected] : cases) {
        SCOPED_TRACE(password);
        settings.SQLPassword = QLatin1String(password);
        QStringList seen;
        // Host, port, user and SSL mode are the same in every attempt; only the database and
        // password vary.
        for (const ConnectionParameters& attempt :
             ConnectionAttempts(settings, QStringLiteral("Kelvamoran"))) {
            EXPECT_EQ(attempt.host, QStringLiteral("server"));
            EXPECT_EQ(attempt.port, 6543);
            EXPECT_EQ(attempt.userName, QStringLiteral("user"));
            EXPECT_EQ(attempt.sslMode, QStringLiteral("require"));
            seen.append(attempt.databaseName + QLatin1Char('/') + attempt.password);
        }
        EXPECT_EQ(seen, expected);
    }

    // An empty port, trailing letters or a decimal point each throw ConversionError as soon as the
    // attempts are built.
    for (const char* port : {"", "54x", "5432.0"}) {
        settings.SQLPort = QString::fromLatin1(port);
        try {
            ConnectionAttempts(settings, QStringLiteral("Kelvamoran"));
            ADD_FAILURE() << "no error for " << port;
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(port)));
        }
    }
}

TEST(AdviceText, ElevenLinesWithTheSecondEmpty)
{
    const QStringList lines = DatabaseAdviceText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("ERROR ACCESSING THE POSTGRESQL DATABASE"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(
        lines[9],
        QStringLiteral("- This Software runs ONLY on Windows 2000, ME, XP, Vista and Windows7."));
    EXPECT_FALSE(lines[10].contains(QLatin1Char('@'))); // no contact details
}

class ConnectTest : public kvtest::DbFixture
{
protected:
    // Points the global Settings at the fixture's server and its postgres database.
    void useTestServer(const kvtest::TestServer& server)
    {
        Settings.SQLConnection = server.host;
        Settings.SQLPort = QString::number(server.port);
        Settings.SQLUserName = server.user;
        Settings.SQLPassword = server.password;
        Settings.SQLDatabaseName = QStringLiteral("postgres");
    }
    kvtest::SettingsFile m_settings;
    Database m_connection{QStringLiteral("connectTest")};
};

TEST_F(ConnectTest, IpArgumentConnectsToThatServerForThisRunOnly)
{
    useTestServer(server());
    // The configured server never resolves, both in memory and in the stored settings, so a
    // successful connection proves the argument was used.
    Settings.SQLConnection = QStringLiteral("no-such-server.invalid");
    m_settings.store(SettingsKey,
                     {{QStringLiteral("SQLConnection"), QStringLiteral("no-such-server.invalid")}});
    ConnectOptions options;
    options.arguments = {QStringLiteral("kelvamoran"), QStringLiteral("IP") + server().host};
    EXPECT_EQ(ConnectDatabase(m_connection, nullptr, databaseName(), options),
              QStringLiteral("OK"));
    EXPECT_TRUE(m_connection.isOpen());
    EXPECT_EQ(m_connection.parameters().host, server().host);
    // The override lasts for this run only; the stored server is unchanged.
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("SQLConnection")),
              QStringLiteral("no-such-server.invalid"));
}

TEST_F(ConnectTest, NothingAnsweringShowsTheAdviceAndTheConnectionWindow)
{
    kvtest::ScopedPresenter presenter;
    QTcpServer closed; // a port that certainly refuses: taken, then given back
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port number is kept after the server closes, so nothing listens on it when the connect
    // runs.
    const quint16 port = closed.serverPort();
    closed.close();
    useTestServer(server());
    Settings.SQLPort = QString::number(port);

    QString shownWindow;
    // Handles the connection settings window when it opens modally: it records the window's object
    // name, saves a screenshot and closes the window without saving.
    const auto connectionWindow =
        kvtest::WhenModal<TfmSQLDatabaseSettings>([&](TfmSQLDatabaseSettings& window) {
            shownWindow = window.objectName();
            kvtest::saveScreenshot(window, QStringLiteral("connection_window_after_failure"));
            window.close();
        });
    ConnectOptions options = InteractiveConnectOptions();
    options.arguments = NoArguments;
    EXPECT_FALSE(SetupDatabases(m_connection, nullptr, options));

    // The advice text is shown exactly once, as an error.
    EXPECT_EQ(presenter->textsOf(QStringLiteral("error")), QStringList{DatabaseAdviceText()});
    EXPECT_EQ(shownWindow, QStringLiteral("fmSQLDatabaseSettings"));
    EXPECT_FALSE(m_connection.isOpen());
    EXPECT_FALSE(
        m_settings.read(SettingsKey, QStringLiteral("SQLPort")).has_value()); // closed unsaved
}

// A server that refuses SSL and asks for the password in clear text hears
// none of the fallback passwords: at most the configured one, and not even
// that where the site requires SSL.
TEST(ClearTextServer, ReceivesNoFallbackPassword)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* sslMode;
        QStringList received;
    };
    const std::vector<Case> cases = {
        {"no password configured", "", "prefer", {}},
        {"a password configured", "site-secret", "prefer", {"site-secret"}},
        {"SSL required", "site-secret", "require", {}},
    };
    kvtest::SettingsFile settingsFile;
    // No password file of the machine's user may answer for the empty one.
    const QByteArray previousPassFile = qgetenv("PGPASSFILE");
    // Points PGPASSFILE at a path that does not exist.
    qputenv("PGPASSFILE", settingsFile.path().toLocal8Bit() + ".nowhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString received = dir.filePath(QStringLiteral("received"));
        // A scripted server that writes each password it receives to the received file, one per
        // line.
        kvtest::ScriptServer server(QStringLiteral("db/cleartext_server.py"), {received});
        ASSERT_NE(server.port(), 0) << server.errors().toStdString();
        // Fresh settings for each case, so nothing carries over from the previous case.
        Settings = SettingsRecord{};
        Settings.SQLConnection = QStringLiteral("127.0.0.1");
        Settings.SQLPort = QString::number(server.port());
        Settings.SQLPassword = QLatin1String(c.password);
        Settings.SQLSSLMode = QLatin1String(c.sslMode);
        Settings.SQLFallbackPassword1 = QStringLiteral("fallback-one");
        Settings.SQLFallbackPassword2 = QStringLiteral("fallback-two");
        kvtest::ScopedPresenter presenter;
        Database connection(QStringLiteral("clearText"));
        ConnectOptions options;
        options.arguments = NoArguments;
        EXPECT_EQ(ConnectDatabase(connection, nullptr, QStringLiteral("Kelvamoran"), options),
                  QStringLiteral("Fail"));
        QFile file(received);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Empty parts are dropped, so a server that received no password gives an empty list.
        EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                  c.received);
    }
    // Puts PGPASSFILE back as it was, or unsets it if it was unset.
    if (previousPassFile.isNull()) {
        qunsetenv("PGPASSFILE");
    } else {
        qputenv("PGPASSFILE", previousPassFile);
    }
}

TEST_F(ConnectTest, PortThatIsNotANumberFailsBeforeAnyAttempt)
{
    kvtest::ScopedPresenter presenter;
    useTestServer(server());
    Settings.SQLPort = QStringLiteral("five");
    ConnectOptions options;
    options.arguments = NoArguments;
    // The bad port makes ConnectDatabase throw before any connection is tried.
    EXPECT_THROW(ConnectDatabase(m_connection, nullptr, databaseName(), options), ConversionError);
    EXPECT_FALSE(m_connection.isOpen());
    EXPECT_TRUE(presenter->records().empty()); // no advice: it was never tried
}

} // namespace
