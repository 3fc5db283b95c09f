#include "app/main_window.h"
#include "backup/backup_dialogs.h"
#include "db/backup_fixture.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "support/scripted_platform.h"
#include "support/settings_file.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

using namespace kv;

namespace {

class BackupDialogs : public kvtest::BackupFixture
{
protected:
    // The one file question asked so far.
    kvtest::ScriptedPlatform::FileChoice onlyFileChoice() const
    {
        EXPECT_EQ(m_presenter->fileChoices().size(), 1u);
        return m_presenter->fileChoices().empty() ? kvtest::ScriptedPlatform::FileChoice{}
                                                  : m_presenter->fileChoices().front();
    }

    kvtest::SettingsFile m_settings;
    kvtest::ScriptedPlatform* const m_presenter = &kvtest::TestPlatform();
};

TEST_F(BackupDialogs, TheOperatorChoosesAFileNameAndEveryTableGoesIntoItsFolder)
{
    const QString chosen = QDir(m_folder.path()).filePath(QStringLiteral("mybackup.bak"));
    m_presenter->queueFile(chosen);
    EXPECT_TRUE(BackupTables(db(), nullptr, 11));
    const kvtest::ScriptedPlatform::FileChoice asked = onlyFileChoice();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.question.dialogName, QStringLiteral("SaveDialog1"));
    EXPECT_EQ(asked.question.filter, QStringLiteral("*.bak"));
    EXPECT_EQ(asked.question.proposedName, QStringLiteral("Backup.bak"));
    EXPECT_EQ(asked.question.folder, QDir::currentPath());
    EXPECT_TRUE(asked.question.askBeforeReplacing);

    // No ten-character cut: the files are named after their tables, in the chosen folder.
    for (const QString& table :
         {QStringLiteral("Clients"), QStringLiteral("Tickets"), QStringLiteral("Accounts")}) {
        EXPECT_TRUE(QFile::exists(backupPath(table))) << table.toStdString();
    }
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("BackupDataPath")), chosen);
    EXPECT_TRUE(m_presenter->records().empty()) << m_presenter->texts().join('\n').toStdString();
}

TEST_F(BackupDialogs, CancellingTheDialogWritesNothing)
{
    // No file queued: the operator gives up.
    EXPECT_FALSE(BackupTables(db(), nullptr, 11));
    EXPECT_EQ(m_presenter->fileChoices().size(), 1u);
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
    EXPECT_EQ(m_settings.read(SettingsKey, QStringLiteral("BackupDataPath")), std::nullopt);
}

TEST_F(BackupDialogs, EachFailedTableAndEachChangedValueIsShown)
{
    sql(QStringLiteral("CREATE TABLE \"../escape\" (\"A\" character varying(5))"));
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES (?)"), {QStringLiteral("a\nb")});
    m_presenter->queueFile(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    EXPECT_TRUE(BackupTables(db(), nullptr, 11));
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Failed to Backup Table: ../escape\n")));
    EXPECT_TRUE(messages[1].contains(
        QStringLiteral("Table Clients, row 4, column NAME: a line break was written as a space.")))
        << messages[1].toStdString();
    EXPECT_TRUE(QFile::exists(backupPath(QStringLiteral("Clients"))));
}

TEST_F(BackupDialogs, RestoreAsksFirstThenRestoresTheChosenFile)
{
    emptyTextNulls();
    BackupTablesToFolder(db(), m_folder.path());
    sql(QStringLiteral("ALTER TABLE \"Clients\" DROP COLUMN \"FAX\""));
    const QStringList expected = rows(QStringLiteral("Clients"));
    sql(QStringLiteral("DELETE FROM \"Clients\""));

    m_presenter->queueAnswer(true);
    m_presenter->queueFile(backupPath(QStringLiteral("Clients")));
    RestoreTable(db(), nullptr);
    ASSERT_EQ(m_presenter->records().size(), 2u) << m_presenter->texts().join('\n').toStdString();
    // The operator is told it worked, and what could not be restored.
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("message")),
              QStringList{QStringLiteral("Clients: 3 rows restored.\nNot in the table, not "
                                         "restored: FAX.")});
    EXPECT_EQ(m_presenter->records()[0].text,
              QStringLiteral("This will Restore Data from a BAK backup file\nData in the Selected "
                             "Table will be DELETED"));
    EXPECT_EQ(m_presenter->records()[0].mode, QStringLiteral("OC"));
    const kvtest::ScriptedPlatform::FileChoice asked = onlyFileChoice();
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.question.dialogName, QStringLiteral("OpenDialog1"));
    EXPECT_EQ(asked.question.filter, QStringLiteral("*.bak"));
    EXPECT_EQ(asked.question.proposedName, QStringLiteral("*.bak"));
    EXPECT_EQ(rows(QStringLiteral("Clients")), expected);
}

TEST_F(BackupDialogs, CancelOrAFailedRestoreLeavesTheTable)
{
    BackupTablesToFolder(db(), m_folder.path());
    sql(QStringLiteral("DELETE FROM \"Clients\" WHERE serial = 1"));
    const QStringList before = rows(QStringLiteral("Clients"));

    m_presenter->queueAnswer(false); // Cancel: no file dialog
    RestoreTable(db(), nullptr);
    EXPECT_TRUE(m_presenter->fileChoices().empty());

    m_presenter->queueAnswer(true); // the file dialog given up
    RestoreTable(db(), nullptr);
    EXPECT_EQ(m_presenter->fileChoices().size(), 1u);

    QFile file(backupPath(QStringLiteral("Clients")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(45, 'x') + "\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B\r\n");
    file.close();
    m_presenter->queueAnswer(true);
    m_presenter->queueFile(backupPath(QStringLiteral("Clients")));
    RestoreTable(db(), nullptr);
    const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("The table \"Clients\" was not restored and is unchanged.\n"
                             "Line 6 of the file: value too long for type character "
                             "varying(40)"));
    EXPECT_EQ(rows(QStringLiteral("Clients")), before);
}

TEST_F(BackupDialogs, LeavingTheProgramAsksOnceAndBacksUpOnYes)
{
    TfmMain window;
    window.database().open(server().parameters(databaseName()));
    window.show();
    m_presenter->queueAnswer(true);
    m_presenter->queueFile(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    QTimer::singleShot(0, &window, [&] { window.action(QStringLiteral("Exit2"))->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("question")),
              QStringList{QStringLiteral("Backup Files")});
    EXPECT_EQ(onlyFileChoice().question.dialogName, QStringLiteral("SaveDialog1"));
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
    m_presenter->queueFile(QDir(m_folder.path()).filePath(QStringLiteral("Backup.bak")));
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(m_presenter->fileChoices().empty());
    EXPECT_TRUE(QDir(m_folder.path()).isEmpty());
}

} // namespace
