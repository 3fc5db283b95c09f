#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// What a start of the program is asked to do, told from its arguments before
// anything needs a display or a database.
enum class StartMode
{
    Windows,               // the normal start: splash, main window, message loop
    Help,                  // --help: the usage on standard output
    Version,               // --version
    Report,                // --report ...
    BackupOrRestore,       // --backup FOLDER / --restore FILE
    HeadOffice,            // --site-publish, --hq-add-site, --hq-sites, --hq-remove-site
    SetSupervisorPassword, // --set-supervisor-password
    Audit,                 // --verify-audit [--head H] / --audit-head
    AddOperator,           // --add-operator NAME --level LEVEL
    Refused,               // an argument no mode takes: the usage, status 2
};

struct StartChoice
{
    StartMode mode = StartMode::Windows;
    QString problem; // why the arguments were refused
};

// arguments[0] is the program. The modes check their own arguments further
// (the report's options, the backup's folder); this refuses what none of them
// takes, so a misspelt mode never opens windows that a scheduled job would wait on.
StartChoice ChooseStartMode(const QStringList& arguments);

// Exit status of a refused command line.
constexpr int ExitBadArguments = 2;

// The text of --help: every mode with its arguments, the environment and the exit statuses.
QString UsageText();

// "kelvamoran 6.03"
QString VersionText();

// Writes the problem and a pointer to --help to standard error; returns ExitBadArguments.
int RefuseArguments(const QString& problem);

} // namespace kv
