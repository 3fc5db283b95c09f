/*
 * Runs an unattended backup or restore when the arguments hold --backup or --restore. The first
 * such option and the argument after it are taken out, the remaining arguments open a database
 * session, and then either every table is written into a folder or one table is read from a file.
 * Each outcome is printed, with errors and changed values on standard error. The status is 0 on
 * success, 1 on failure, 2 on wrong usage and ExitValuesChanged when values had to be altered.
 */
#include "backup_command.h"

#include "command_line_session.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/table_backup.h"
#include "db/table_restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstring>

namespace kv {

namespace {

int backup(Database& database, const QString& folder, QTextStream& out, QTextStream& err)
{
    if (!QDir().mkpath(folder)) {
        err << "The folder " << folder << " cannot be created.\n";
        return 1;
    }
    const BackupReport report = BackupTablesToFolder(database, QDir(folder).absolutePath());
    for (const TableBackupOutcome& table : report.tables) {
        if (table.error.isEmpty()) {
            out << table.table << ": " << table.rows << " rows written to " << table.file << '\n';
        } else {
            err << "Failed to Backup Table: " << table.table << ": " << table.error << '\n';
        }
    }
    for (const QString& note : report.notes) {
        err << note << '\n';
    }
    // When there are fewer notes than changed values the rest are only counted: 12 changes with 10
    // notes prints "... and 2 more values changed."
    if (report.changedValues > report.notes.size()) {
        err << "... and " << report.changedValues - report.notes.size()
            << " more values changed.\n";
    }
    // A failed table outranks changed values, so a partial failure ends with 1 and not 4.
    if (report.failed()) {
        return 1;
    }
    return report.changedValues > 0 ? ExitValuesChanged : 0;
}

int restore(Database& database, const QString& file, QTextStream& out, QTextStream& err)
{
    try {
        const RestoreReport report = RestoreTableFromFile(database, file);
        const QStringList lines = report.summary(file);
        // The first summary line always goes to standard output; the others go to standard error
        // once any value was changed, so an error log holds every change.
        out << lines.constFirst() << '\n';
        for (qsizetype i = 1; i < lines.size(); ++i) {
            (report.changedValues > 0 ? err : out) << lines.at(i) << '\n';
        }
        return report.changedValues > 0 ? ExitValuesChanged : 0;
    } catch (const std::exception& error) {
        err << "Nothing was restored from " << file << ": " << ExceptionText(error) << '\n';
        return 1;
    }
}

} // namespace

std::optional<int> RunBackupCommand(int& argc, char** argv)
{
    // Scans the raw argv before any QCoreApplication exists, so nothing is created when neither
    // option is present; the first of the two options wins.
    int option = 0;
    for (int i = 1; i < argc && option == 0; ++i) {
        if (std::strcmp(argv[i], "--backup") == 0 || std::strcmp(argv[i], "--restore") == 0) {
            option = i;
        }
    }
    if (option == 0) {
        return std::nullopt;
    }
    // No window and no display needed: a scheduler may run it.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool backingUp = arguments.at(option) == QLatin1String("--backup");
    // A missing or empty target is a usage error with status 2, found before any connection is
    // tried.
    if (option + 1 >= arguments.size() || arguments.at(option + 1).isEmpty()) {
        err << "Usage: kelvamoran --backup FOLDER | --restore FILE\n";
        return 2;
    }
    const QString target = arguments.at(option + 1);
    // The connection arguments of a normal start ("IP...") still apply.
    QStringList connection = arguments;
    // Takes out the option and its target, e.g. [prog, IP1, --backup, /tmp/b] becomes [prog, IP1].
    connection.remove(option, 2);
    const std::unique_ptr<Database> database = OpenCommandLineSession(connection);
    if (!database) {
        err << "No connection to the database could be made.\n";
        return 1;
    }
    try {
        return backingUp ? backup(*database, target, out, err)
                         : restore(*database, target, out, err);
    } catch (const std::exception& error) {
        err << ExceptionText(error) << '\n';
        return 1;
    }
}

} // namespace kv
