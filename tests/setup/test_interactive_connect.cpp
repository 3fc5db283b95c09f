// The connection options of an interactive start: the advice through the
// presenter, then the connection window.

#include "db/database_setup.h"
#include "setup/database_settings_window.h"
#include "setup/interactive_connect.h"
#include "support/db_fixture.h"
#include "support/screenshots.h"
#include "support/scripted_platform.h"
#include "support/settings_file.h"

#include <QApplication>
#include <QTcpServer>
#include <QTimer>

using namespace kv;

namespace {

// Only the program name, so no command-line options apply.
const QStringList NoArguments{QStringLiteral("kelvamoran")};

class InteractiveConnect : public kvtest::DbFixture
{
protected:
    // Points the first connection in Settings at the test server, using the postgres database.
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

// Nothing listens on the port once the server is closed, so the connect fails. SetupDatabases then
// returns false, the advice text is shown once as an error, the connection stays closed and no
// port is saved.
TEST_F(InteractiveConnect, NothingAnsweringShowsTheAdviceAndTheConnectionWindow)
{
    kvtest::ScopedPlatform presenter;
    QTcpServer closed; // a port that certainly refuses: taken, then given back
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    useTestServer(server());
    Settings.SQLPort = QString::number(port);

    QString shownWindow;
    QTimer poll;
    // The connection window is modal; this 20 ms timer runs inside its event loop, records its
    // object name and closes it, which lets SetupDatabases return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* window =
                qobject_cast<TfmSQLDatabaseSettings*>(QApplication::activeModalWidget())) {
            shownWindow = window->objectName();
            kvtest::saveScreenshot(*window, QStringLiteral("connection_window_after_failure"));
            window->close();
        }
    });
    poll.start(20);
    ConnectOptions options = InteractiveConnectOptions(nullptr);
    options.arguments = NoArguments;
    EXPECT_FALSE(SetupDatabases(m_connection, options));
    poll.stop();

    EXPECT_EQ(presenter->textsOf(QStringLiteral("error")), QStringList{DatabaseAdviceText()});
    EXPECT_EQ(shownWindow, QStringLiteral("fmSQLDatabaseSettings"));
    EXPECT_FALSE(m_connection.isOpen());
    EXPECT_FALSE(
        m_settings.read(SettingsKey, QStringLiteral("SQLPort")).has_value()); // closed unsaved
}

} // namespace
