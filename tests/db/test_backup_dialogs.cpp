/*
 * Drives backup and restore through their dialogs: BackupTables, RestoreTable, and the main
 * window's exit and close. File dialogs are answered by a modal watch, while a scripted presenter
 * records questions and messages and supplies queued answers. Before each call that may show a
 * dialog, a test queues the presenter's answer and calls expectFileDialog. answerFileDialog then
 * records what the dialog showed into m_seen and picks a file or presses Escape. Tests check the
 * folder's files, the saved BackupDataPath, the presenter's records and the table rows.
 */
#include "app/main_window.h"
#include "backup_fixture.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "support/modal_watch.h"
#include "support/scripted_presenter.h"
#include "support/settings_file.h"
#include "support/window_input.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

// What the file dialog showed when it came up.
struct DialogSeen
{
    // Stays false when no dialog came up, which is how tests tell that it was skipped.
    bool shown = false;
    QString objectName;
    QStringList filters;
    QString typedName;
    QString directory;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

// Notes what the file dialog shows, then picks path and presses Save or Open
// (or Escape when path is empty).
void answerFileDialog(QFileDialog& dialog, const QString& path, DialogSeen& seen)
{
    // The dialog's file name box, read before anything is picked, so typedName holds the suggested
    // name.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.shown = true;
    seen.objectName = dialog.objectName();
    seen.filters = dialog.nameFilters();
    seen.typedName = edit->text();
    seen.directory = dialog.directory().absolutePath();
    seen.mode = dialog.acceptMode();
    if (path.isEmpty()) {
        // Escape in the name box rejects the dialog, and the code under test takes that as a
        // cancel.
        QTest::keyClick(edit, Qt::Key_Escape);
        return;
    }
    // Typing a whole path makes the dialog's completer select the folders on
    // the way; picking the file through the dialog itself is what a click in
    // its list does.
    dialog.selectFile(path);
    // The accept button's text follows the mode: Save for a backup, Open for a restore.
    kvtest::ClickButton(dialog, seen.mode == QFileDialog::AcceptSave ? QStringLiteral("Save")
                                                                     : QStringLiteral("Open"));
}

class BackupDialogs : public kvtest::BackupFixture
{
protected:
    // The next file dialog is answered with path; the answer is given only
    // while the call that shows the dialog runs, so none lingers afterwards.
    void expectFileDialog(const QString& path)
    {
        // Clears the previous dialog's record, so shown describes only this call.
        m_seen = DialogSeen{};
        // Assigning drops any earlier watch, so only one answer is ever pending.
        m_fileDialog = kvtest::WhenModal<QFileDialog>(
            [this, path](QFileDialog& dialog) { answerFileDialog(dialog, path, m_seen); });
    }

    void TearDown() override
    {
        // The watch is released before the base fixture tears down.
        m_fileDialog.reset();
        BackupFixture::TearDown();
    }

    kvtest::SettingsFile m_settings;
    kvtest::ScopedPresenter m_presenter;
    DialogSeen m_seen;
    std::unique_ptr<kvtest::ModalWatch> m_fileDialog;
};

TEST_F(BackupDialogs, TheOperatorChoosesAFileNameAndEveryTableGoesIntoItsFolder)
{
    const QString chosen = QDir(m_folder.path()).filePath(QStringLiteral("mybackup.bak"));
    expectFileDialog(chosen);
    // True means the backup went ahead; the files land in the chosen file's folder.
    EXPECT_TRUE(BackupTables(db(), nullptr, 11));
    EXPECT_TRUE(m_seen.shown);
    EXPECT_EQ(m_seen.objectName, QStringLiteral("SaveDialog1"));
    EXPECT_EQ(m_seen.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(m_seen.filters, QStringList{QStringLiteral("*.bak")});
    // The dialog suggests Backup.bak, which the operator may keep or change.
    EXPECT_EQ(m_seen.typedName, QStringLiteral("Backup.bak"));
    EXPECT_EQ(m_seen.directory, QDir::current().absolutePath());

    // No ten-character cut: the files are named after their tables, in the chosen folder.
    for (const QString& table :
         {QStringLiteral("Clients"), QStringLiteral("Tickets"), QStringLiteral("Accounts")}) {
        EXPECT_TRUE(QFile::exists(backupPath(table))) << table.toStdString();
    }
    // The whole chosen path is saved, file name included.
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("BackupDataPath")), chosen);
    // A clean backup shows the operator nothing at all.
    EXPECT_TRUE(m_presenter->records().empty()) << m_presenter->texts().join('\n').toStdString();
}

TEST_F(BackupDialogs, CancellingTheDialogWritesNothing)
{
    expectFileDialog(QString());
    // Cancelling returns false, leaves the folder empty and saves no path.
    EXPECT_FALSE(BackupTables(db(), nullptr, 11));
    EXPECT_TRUE(m_seen.shown);
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("BackupDataPath")), std::nullopt);
}

TEST_F(BackupDialogs, EachFailedTableAndEachChangedValueIsShown)
{
    // A table whose name holds a path part: it is reported as failed while the other tables are
    // still written.
    sql(QStringLiteral("CREATE TABLE \"../escape\" (\"A\" character varying(5))"));
    // SetUp added three clients, so this is row 4, and its line break is reported as written as a
    // space.
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES (?)"), {QStringLiteral("a\nb")});
    expectFileDialog(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    EXPECT_TRUE(BackupTables(db(), nullptr, 11));
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    // One failure message and one listing the changed values, in that order.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Failed to Backup Table: ../escape\n")));
    EXPECT_TRUE(messages[1].contains(
        QStringLiteral("Table Clients, row 4, column NAME: a line break was written as a space.")))
        << messages[1].toStdString();
    EXPECT_TRUE(QFile::exists(backupPath(QStringLiteral("Clients"))));
}

TEST_F(BackupDialogs, RestoreAsksFirstThenRestoresTheChosenFile)
{
    // Backup files write NULL as empty text, so emptying first lets the restored rows match.
    emptyTextNulls();
    BackupTablesToFolder(db(), m_folder.path());
    // Dropping FAX after the backup leaves the file with a column the table lacks; the restore
    // skips it and says so.
    sql(QStringLiteral("ALTER TABLE \"Clients\" DROP COLUMN \"FAX\""));
    // Taken after the column is dropped and before the rows are deleted, so it is what the restore
    // must bring back.
    const QStringList expected = rows(QStringLiteral("Clients"));
    sql(QStringLiteral("DELETE FROM \"Clients\""));

    // Answers the confirmation that comes before the file dialog.
    m_presenter->queueAnswer(true);
    expectFileDialog(backupPath(QStringLiteral("Clients")));
    RestoreTable(db(), nullptr);
    // Exactly two records: the confirmation question and the result message.
    ASSERT_EQ(m_presenter->records().size(), 2u) << m_presenter->texts().join('\n').toStdString();
    // The operator is told it worked, and what could not be restored.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              QStringList{QStringLiteral("Clients: 3 rows restored.\nNot in the table, not "
                                         "restored: FAX.")});
    EXPECT_EQ(m_presenter->records()[0].text,
              QStringLiteral("This will Restore Data from a BAK backup file\nData in the Selected "
                             "Table will be DELETED"));
    EXPECT_EQ(m_presenter->records()[0].mode, QStringLiteral("OC"));
    EXPECT_EQ(m_seen.objectName, QStringLiteral("OpenDialog1"));
    EXPECT_EQ(m_seen.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(m_seen.filters, QStringList{QStringLiteral("*.bak")});
    EXPECT_EQ(rows(QStringLiteral("Clients")), expected);
}

TEST_F(BackupDialogs, CancelOrAFailedRestoreLeavesTheTable)
{
    BackupTablesToFolder(db(), m_folder.path());
    // Makes the table differ from the backup, so any restore that ran would show up in the
    // comparison.
    sql(QStringLiteral("DELETE FROM \"Clients\" WHERE serial = 1"));
    const QStringList before = rows(QStringLiteral("Clients"));

    m_presenter->queueAnswer(false); // Cancel: no file dialog
    expectFileDialog(backupPath(QStringLiteral("Clients")));
    RestoreTable(db(), nullptr);
    // A file dialog is modal: had it been shown, it would have been during the call.
    EXPECT_FALSE(m_seen.shown);

    m_presenter->queueAnswer(true);
    expectFileDialog(QString()); // dialog cancelled
    RestoreTable(db(), nullptr);
    EXPECT_TRUE(m_seen.shown);

    QFile file(backupPath(QStringLiteral("Clients")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appends a line that cannot be loaded; the restore names it in its message.
    file.write(QByteArray(45, 'x') + "\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B\r\n");
    file.close();
    m_presenter->queueAnswer(true);
    expectFileDialog(backupPath(QStringLiteral("Clients")));
    RestoreTable(db(), nullptr);
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("The table \"Clients\" was not restored and is unchanged.\n"
                             "Line 6 of the file: value too long for type character "
                             "varying(40)"));
    // A failed restore is all or nothing: the rows are exactly as before.
    EXPECT_EQ(rows(QStringLiteral("Clients")), before);
}

TEST_F(BackupDialogs, LeavingTheProgramAsksOnceAndBacksUpOnYes)
{
    TfmMain window;
    window.database().open(server().parameters(databaseName()));
    window.show();
    m_presenter->queueAnswer(true);
    expectFileDialog(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    // Triggered after the event loop starts, so exec is running when the exit command ends it.
    QTimer::singleShot(0, &window, [&] { window.action(QStringLiteral("Exit2"))->trigger(); });
    // exec returns only once the exit command has ended the loop with code 0.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("question")),
              QStringList{QStringLiteral("Backup Files")});
    EXPECT_TRUE(QFile::exists(backupPath(QStringLiteral("Tickets"))));
    EXPECT_TRUE(QFile::exists(backupPath(QStringLiteral("Accounts"))));
    // Closing after the exit command asks nothing more.
    window.close();
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("question")).size(), 1);
}

TEST_F(BackupDialogs, ClosingTheWindowAnsweredNoWritesNothing)
{
    TfmMain window;
    window.database().open(server().parameters(databaseName()));
    window.show();
    m_presenter->queueAnswer(false);
    expectFileDialog(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    // The window still closes on No, with no file dialog and nothing written.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(m_seen.shown);
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

} // namespace
