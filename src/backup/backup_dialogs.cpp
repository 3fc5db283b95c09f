/*
 * Runs the backup and restore the operator starts, around BackupTablesToFolder and
 * RestoreTableFromFile. Each asks for a file through the current presenter and wraps the work in a
 * TransferProgressWindow, whose callback the work reports progress to. It then turns the report or
 * exception into message boxes. The window lives in a narrower scope than the messages, so it
 * closes and the wait cursor returns before any message is shown.
 */
#include "backup_dialogs.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "core/errors.h"
#include "core/message_text.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "transfer_progress_window.h"
#include "ui/presenter.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

void storeBackupPath(const QString& path)
{
    // The key is created before the text is written. A failed commit is reported, but the backup
    // still goes ahead.
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    store->createKey(SettingsKey);
    store->writeText(SettingsKey, QStringLiteral("BackupDataPath"), path);
    if (!store->commit()) {
        ShowMessageBox(store->writeFailureText());
    }
}

QString notesMessage(const BackupReport& report)
{
    QString message = QStringLiteral("Some values could not be written to the backup as they "
                                     "were:\n") +
                      report.notes.join(QLatin1Char('\n'));
    // The notes can hold fewer entries than the count of changed values. For 25 changed values
    // with 10 notes, the message adds "... and 15 more."
    if (report.changedValues > report.notes.size()) {
        message +=
            QStringLiteral("\n... and %1 more.").arg(report.changedValues - report.notes.size());
    }
    return message;
}

} // namespace

bool BackupTables(Database& database, QWidget* owner, char separator)
{
    FileQuestion question;
    question.dialogName = QStringLiteral("SaveDialog1");
    // The save dialog starts in the process's current folder.
    question.folder = QDir::currentPath();
    question.proposedName = QStringLiteral("Backup.bak");
    question.filter = QStringLiteral("*.bak");
    const QString chosen = CurrentPresenter().chooseFileToSave(question);
    if (chosen.isEmpty()) {
        return false;
    }
    // The path is stored before the backup runs, so it is kept even when the backup then fails.
    storeBackupPath(chosen);

    BackupReport report;
    try {
        TransferProgressWindow window(owner, QStringLiteral("Backup Files"));
        // Only the folder of the chosen file is passed on; the chosen file name itself is not used
        // by this call.
        report = BackupTablesToFolder(database, QFileInfo(chosen).absolutePath(), separator,
                                      window.callback());
    } catch (const std::exception& error) {
        // Without the list of tables nothing could be written.
        ShowMessageBox(QStringLiteral("The backup could not be made:\n") + ExceptionText(error));
        // This returns true because the dialog was not cancelled; false is kept for a cancelled
        // dialog only.
        return true;
    }
    // Each failed table gets its own message box, and the loop goes on to report the rest.
    for (const TableBackupOutcome& table : report.tables) {
        if (!table.error.isEmpty()) {
            ShowMessageBox(QStringLiteral("Failed to Backup Table: ") + table.table +
                           QLatin1Char('\n') + table.error);
        }
    }
    if (report.changedValues > 0) {
        ShowMessageBox(notesMessage(report));
    }
    // Cancellation is reported last, after any per-table errors and the notes on changed values.
    if (report.cancelled) {
        ShowMessageBox(QStringLiteral("The backup was cancelled; no backup file was replaced."));
    }
    return true;
}

void RestoreTable(Database& database, QWidget* owner)
{
    if (!AskQuestion(QStringLiteral("This will Restore Data from a BAK backup file\nData in the "
                                    "Selected Table will be DELETED"),
                     QStringLiteral("OC"))) {
        return;
    }
    FileQuestion question;
    question.dialogName = QStringLiteral("OpenDialog1");
    question.proposedName = QStringLiteral("*.bak");
    question.filter = QStringLiteral("*.bak");
    const QString path = CurrentPresenter().chooseFileToOpen(question);
    if (path.isEmpty()) {
        return;
    }
    // The table is named after the file name without its last extension, so "a.b.bak" gives "a.b".
    // It is used only in the messages below.
    const QString table = QFileInfo(path).completeBaseName();
    try {
        RestoreReport report;
        {
            TransferProgressWindow window(owner, QStringLiteral("Restore From Backups"));
            report = RestoreTableFromFile(database, path, window.callback());
        }
        // The message window shows three lines; the first says it worked.
        QStringList lines = report.summary();
        // Six summary lines, for example, become the first two plus "4 more notes; ...", so at
        // most three lines are shown.
        if (lines.size() > 3) {
            lines =
                lines.mid(0, 2) +
                QStringList{QStringLiteral("%1 more notes; the command line restore lists them.")
                                .arg(lines.size() - 2)};
        }
        ShowMessageBox(lines.join(QLatin1Char('\n')));
    } catch (const RestoreCancelled&) {
        ShowMessageBox(
            QStringLiteral("The restore was cancelled; the table \"%1\" is unchanged.").arg(table));
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("The table \"%1\" was not restored and is unchanged.\n%2")
                           .arg(ElideValue(table), ExceptionText(error)));
    }
}

} // namespace kv
