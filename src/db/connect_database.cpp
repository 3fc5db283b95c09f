/*
 * Connects at program start. ConnectDatabase() first lets an "IP" argument replace the server held
 * in the shared Settings. It then tries each attempt from ConnectionAttempts() in turn, passing
 * each fallback through GuardedFallback() first. The first open that succeeds returns "OK". If
 * every attempt fails, the operator gets the advice and, if wanted, the connection window, and the
 * result is "Fail".
 */
#include "connect_database.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db_error.h"
#include "fallback_guard.h"

#include <QDebug>

namespace kv {

QString ServerFromArguments(const QStringList& arguments, const QString& current)
{
    QString server = current;
    // Only arguments 1 to 3 are looked at; a later match overwrites an earlier one.
    for (int i = 1; i <= 3 && i < arguments.size(); ++i) {
        if (arguments.at(i).contains(QLatin1String("IP"))) {
            // Drops the first two characters and keeps at most the next 18. Example: "IPserver1"
            // gives "server1".
            server = arguments.at(i).mid(2, 18);
        }
    }
    return server;
}

std::vector<ConnectionParameters> ConnectionAttempts(const SettingsRecord& settings,
                                                     const QString& databaseName)
{
    bool ok = false;
    const int port = settings.SQLPort.toInt(&ok);
    // Thrown before any attempt is built, so a bad port stops the whole connection rather than one
    // attempt.
    if (!ok) {
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(settings.SQLPort));
    }
    const auto attempt = [&](const QString& database, const QString& password) {
        return ConnectionParameters{settings.SQLConnection, port,     database,
                                    settings.SQLUserName,   password, settings.SQLSSLMode};
    };
    // A configured password is the site's; the built-in ones would only reveal
    // themselves to a server that refused it.
    if (!settings.SQLPassword.isEmpty()) {
        return {attempt(settings.SQLDatabaseName, settings.SQLPassword)};
    }
    const QString postgres = QStringLiteral("postgres");
    // The configured attempt comes first. The fallbacks try the given database name before
    // "postgres", and try the two passwords in opposite orders for each.
    return {attempt(settings.SQLDatabaseName, settings.SQLPassword),
            attempt(databaseName, settings.SQLFallbackPassword1),
            attempt(databaseName, settings.SQLFallbackPassword2),
            attempt(postgres, settings.SQLFallbackPassword2),
            attempt(postgres, settings.SQLFallbackPassword1)};
}

QString DatabaseAdviceText()
{
    return QStringList{
        QStringLiteral("ERROR ACCESSING THE POSTGRESQL DATABASE"),
        QString(),
        QStringLiteral("- Incorrect Username or Password. Set the correct Username/Password in the "
                       "following screen."),
        QStringLiteral("- PostgreSQL Database has failed to Install - Refer to PostgreSQL Help "
                       "Icon on your desktop"),
        QStringLiteral("- PostgreSQL Service is not running - Check this in Control "
                       "Panel|Administrative Tools|Services"),
        QStringLiteral("- Uninstall \"PostgreSQL 8.3\" in \"Control Panel|Add or Remove Programs\" "
                       "the run the "
                       "Installation again."),
        QStringLiteral("- On a Client PC - Windows Firewall is turned on at server PC. Allow an "
                       "exception for Port "
                       "5432."),
        QStringLiteral("-                - Server PC is turned off, disconnected or the IP address "
                       "has changed."),
        QStringLiteral("-                - PostgreSQL Service is not running on Server PC - Check "
                       "this in Control "
                       "Panel|Administrative Tools|Services."),
        QStringLiteral("- This Software runs ONLY on Windows 2000, ME, XP, Vista and Windows7."),
        QStringLiteral(
            "If this message keeps appearing, please e-mail your software vendor for assistance."),
    }
        .join(QLatin1Char('\n'));
}

QString ConnectDatabase(Database& connection, const QString& databaseName,
                        const ConnectOptions& options)
{
    // This writes the shared Settings, so everything that reads it later in the run sees the
    // argument's server.
    Settings.SQLConnection = ServerFromArguments(options.arguments, Settings.SQLConnection);
    const std::vector<ConnectionParameters> attempts = ConnectionAttempts(Settings, databaseName);
    bool fallbacksWithheld = false;
    for (size_t i = 0; i < attempts.size(); ++i) {
        // The first attempt is the configured one; the others are fallbacks.
        const std::optional<ConnectionParameters> attempt =
            i == 0 ? std::optional<ConnectionParameters>(attempts[i])
                   : GuardedFallback(attempts[i]);
        // An empty optional from GuardedFallback means this attempt is skipped, and the warning
        // below says so.
        if (!attempt) {
            fallbacksWithheld = true;
            continue;
        }
        try {
            connection.open(*attempt);
            // The first open that succeeds ends the loop, so no later fallback password is sent.
            return QStringLiteral("OK");
        } catch (const DbError&) {
            // The next attempt follows; the reasons would only repeat the advice below.
        }
    }
    if (fallbacksWithheld) {
        qWarning().noquote() << QStringLiteral(
                                    "Some fallback passwords were not tried on %1:%2: the server "
                                    "would have received them in clear text, or did not answer.")
                                    .arg(Settings.SQLConnection, Settings.SQLPort);
    }
    // Without callbacks, as in an unattended start, the advice only reaches the log.
    if (options.showError) {
        options.showError(DatabaseAdviceText());
    } else {
        qWarning().noquote() << DatabaseAdviceText();
    }
    if (options.showConnectionWindow) {
        options.showConnectionWindow();
    }
    return QStringLiteral("Fail");
}

} // namespace kv
