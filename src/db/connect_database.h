#pragma once

#include "database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv {

struct SettingsRecord;

// How a start reaches the server beyond the settings, and whom it tells when
// it cannot. An unset callback's text goes to the log.
struct ConnectOptions
{
    // The program's command line, the program itself first.
    QStringList arguments;
    // Told the advice after every attempt failed.
    std::function<void(const QString& advice)> showError;
    // Told a problem that does not stop the start.
    std::function<void(const QString& message)> showMessage;
    // Shows the connection window after the advice; unset: not shown
    // (an unattended start has nobody to fill it in).
    std::function<void()> showConnectionWindow;
};

// The server an "IP" argument selects: characters 3 to 20 of the last of the
// first three arguments that contains "IP"; current when none does.
QString ServerFromArguments(const QStringList& arguments, const QString& current);

// The configured attempt and, only when no password is configured, the four
// fallbacks after it, in the order they are tried. Throws ConversionError when
// the port is not a whole number.
std::vector<ConnectionParameters> ConnectionAttempts(const SettingsRecord& settings,
                                                     const QString& databaseName);

// What the operator is told when no attempt connects, line by line.
QString DatabaseAdviceText();

// Opens connection with the first attempt that works and returns "OK"; after
// every attempt failed shows the advice and the connection window and returns
// "Fail". A fallback is only tried where its password cannot travel in clear
// text (GuardedFallback). An "IP" argument changes Settings.SQLConnection for
// this run only.
QString ConnectDatabase(Database& connection, const QString& databaseName,
                        const ConnectOptions& options);

} // namespace kv
