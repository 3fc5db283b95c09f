// Backups that are one picture of the database, files that are never written
// through a planted link, and restores that keep to the site's own table and
// have it to themselves.

#include "backup_fixture.h"
#include "core/errors.h"
#include "db/quote_identifier.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "db/ticket_number_lock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <functional>

using namespace kv;

namespace {

class BackupSafety : public kvtest::BackupFixture
{
protected:
    // Runs one statement on the fixture's connection and returns the first column of its first row
    // as text. Counts and names are compared this way before and after an action.
    QString scalar(const QString& statement)
    {
        SqlQuery query(db().connectionName(), QStringLiteral("scalar"));
        query.setSql(statement);
        query.open();
        query.first();
        return query.valueAt(query.recNo(), 0).toString();
    }

    // psql on the test's database, left running: another workstation whose
    // statements may have to wait for a lock.
    void startOtherSession(QProcess& psql, const QString& statements)
    {
        // PGPASSWORD gives psql the password without a prompt. PGAPPNAME tags the session so that
        // otherSessionWaits can find it in pg_stat_activity.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), server().password);
        env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("kvtest-other-workstation"));
        psql.setProcessEnvironment(env);
        // -X skips any psqlrc on the machine. ON_ERROR_STOP makes a failed statement end psql with
        // a nonzero exit code, which the lock test checks.
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-h"), server().host, QStringLiteral("-p"),
                    QString::number(server().port), QStringLiteral("-U"), server().user,
                    QStringLiteral("-d"), databaseName(), QStringLiteral("-c"), statements});
        ASSERT_TRUE(psql.waitForStarted());
    }

    // Whether the other session is waiting for a lock someone holds.
    bool otherSessionWaits()
    {
        // Uses a separate connection, not the fixture's, because this check is polled from inside
        // a restore that is using db().
        const std::unique_ptr<Database> observer = openSecondConnection();
        SqlQuery query(observer->connectionName(), QStringLiteral("waiting"));
        query.setSql(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE "
                                    "application_name = 'kvtest-other-workstation' AND "
                                    "wait_event_type = 'Lock'"));
        query.open();
        query.first();
        // Returns true only when exactly one session with that application name waits on a lock.
        return query.valueAt(query.recNo(), 0).toInt() == 1;
    }
};

// A ticket that is saved with its stock change, as the ticket window does.
const char* const SaveTicketWithStock =
    "BEGIN; INSERT INTO \"Tickets\" (\"TICKETNO\",\"GOODS\",\"NET\") VALUES ('777777','Sand','1');"
    "UPDATE \"Products\" SET \"INSTOCK\" = '499' WHERE \"NAME\" = 'Sand'; COMMIT;";

// Describes when a save commits relative to the backup and whether it must then appear in the
// files.
struct SnapshotCase
{
    const char* when;
    const char*
        beforeTable; // the save commits as the backup reaches this table; empty: before it starts
    bool inFiles;
};

TEST_F(BackupSafety, ATicketSavedDuringABackupIsInBothFilesOrInNeither)
{
    // A save made before the backup begins shows in both files. A save committed at any table once
    // the backup has started shows in neither, because the files show the database as it was when
    // the backup began.
    const SnapshotCase cases[] = {
        {"before the backup", "", true},
        {"as the first table is read", "Accounts", false},
        {"between the products and the tickets", "Tickets", false},
        {"before the products", "Products", false},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.when);
        // Each case starts from the same state: no ticket 777777 and a stock of 500.
        sql(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = '777777'"));
        sql(QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = '500' WHERE \"NAME\" = 'Sand'"));
        const std::unique_ptr<Database> other = openSecondConnection();
        // The save runs on a second connection, so its commit is a transaction of its own, outside
        // the backup's.
        const auto save = [&] {
            QSqlQuery statement(other->PgConnection1());
            ASSERT_TRUE(statement.exec(QLatin1String(SaveTicketWithStock)));
        };
        if (QByteArray(c.beforeTable).isEmpty()) {
            save();
        }
        const BackupReport report = backup([&](const TransferProgress& progress) {
            // Saves at the progress report for the chosen table that has no rows yet.
            if (progress.rows == 0 && progress.table == QLatin1String(c.beforeTable)) {
                save();
            }
            return true;
        });
        EXPECT_FALSE(report.failed());
        const bool ticketIn = readFile(backupPath(QStringLiteral("Tickets"))).contains("777777");
        // The separators on both sides match the whole field 499. The literal is split so that
        // \x0B does not take the digits after it as hex.
        const bool stockIn = readFile(backupPath(QStringLiteral("Products")))
                                 .contains("\x0B"
                                           "499\x0B");
        EXPECT_EQ(ticketIn, c.inFiles);
        EXPECT_EQ(stockIn, c.inFiles);
    }
}

TEST_F(BackupSafety, BackupFilesAreOwnerOnlyAndNeverWrittenThroughALink)
{
    // A file outside the backup names is linked from the path where the Clients backup would be
    // written.
    const QString victim = QDir(m_folder.path()).filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "not a backup");
    ASSERT_TRUE(QFile::link(victim, backupPath(QStringLiteral("Clients"))));

    const BackupReport report = backup();
    // The backup as a whole fails because one table failed, yet the other tables must still report
    // no error.
    EXPECT_TRUE(report.failed());
    for (const TableBackupOutcome& table : report.tables) {
        SCOPED_TRACE(table.table.toStdString());
        if (table.table == QLatin1String("Clients")) {
            EXPECT_TRUE(table.error.contains(QLatin1String("is a symbolic link")))
                << table.error.toStdString();
        } else {
            EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
            // 0x0077 masks the group and other bits of QFileDevice::Permissions, so only the owner
            // may have access.
            EXPECT_EQ(QFileInfo(table.file).permissions().toInt() & 0x0077, 0);
        }
    }
    // The link's target is untouched, and the link itself is left in place rather than replaced.
    EXPECT_EQ(readFile(victim), "not a backup");
    EXPECT_TRUE(QFileInfo(backupPath(QStringLiteral("Clients"))).isSymLink());
}

struct LockCase
{
    const char* save;
    const char* table;
    QString statements; // what the other workstation runs during the restore
    const char* savedRow;
};

TEST_F(BackupSafety, ASaveOnAnotherWorkstationWaitsForTheRestoreAndIsKeptOnce)
{
    // Thousands of rows make the restore last long enough for the other workstation to start and
    // block while it runs.
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") SELECT 'Client ' || g "
                       "FROM generate_series(1, 5000) g"));
    sql(QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\") SELECT lpad(g::text, 6, '0') "
                       "FROM generate_series(10, 5000) g"));
    backup();
    // A client insert must wait for the restore of Clients. On Tickets, both numbering a ticket
    // and merely taking TicketNumberLock must wait, so the restore holds that advisory lock too.
    const LockCase cases[] = {
        {"a client saved", "Clients",
         QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('Late client')"),
         "Late client"},
        {"a ticket numbered and saved", "Tickets",
         QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1); INSERT INTO \"Tickets\" "
                        "(\"TICKETNO\") VALUES ('777777'); COMMIT;")
             .arg(TicketNumberLock),
         "777777"},
        {"a ticket number taken", "Tickets",
         QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1); COMMIT;").arg(TicketNumberLock),
         nullptr},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.save);
        const QString table = QLatin1String(c.table);
        // The table holds what the backup file holds, so this is the row count the restore must
        // report.
        const qsizetype fileRows = rows(table).size();
        QProcess other;
        bool waited = false;
        const RestoreReport report =
            RestoreTableFromFile(db(), backupPath(table), [&](const TransferProgress&) {
                // Starts the other session once, at the first progress report, and waits up to 20
                // seconds for it to block. Later reports find it running or already waited and
                // skip this step.
                if (other.state() == QProcess::NotRunning && !waited) {
                    startOtherSession(other, c.statements);
                    waited = kvtest::waitUntil([&] { return otherSessionWaits(); }, 20000);
                }
                return true;
            });
        EXPECT_TRUE(waited) << "the other workstation did not wait for the restore";
        ASSERT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        EXPECT_EQ(report.rows, fileRows);
        if (c.savedRow != nullptr) {
            const QStringList after = rows(table);
            // The waiting save lands once, after the restore: the table holds the file's rows plus
            // the saved one.
            EXPECT_EQ(after.size(), fileRows + 1);
            EXPECT_EQ(after.filter(QLatin1String(c.savedRow)).size(), 1);
            // Removes the newest row by serial, the one just saved, so the table matches the
            // backup file again for the next case.
            sql(QStringLiteral("DELETE FROM %1 WHERE serial = (SELECT max(serial) FROM %1)")
                    .arg(QuoteIdentifier(table)));
        }
    }
}

// A file placed in the backup folder under a chosen name, with text its refusal must contain;
// nullptr means the file restores.
struct NameCase
{
    const char* file;
    QByteArray content;
    const char* refusal; // nothing: restores
};

TEST_F(BackupSafety, RestoreKeepsToTheSitesOwnTables)
{
    backup();
    const QByteArray clients = readFile(backupPath(QStringLiteral("Clients")));
    const QString descriptions =
        scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_description"));
    // The table is taken from the file name. System catalog names are refused in any letter case,
    // and a file whose columns barely match the named table is refused with a count of the
    // matching columns.
    const NameCase cases[] = {
        {"pg_description.bak",
         "objoid\x0B"
         "description\x0B\r\n\x0B"
         "M\r\n1\x0Bgone\x0B\r\n",
         "is a name the database system keeps for its own tables"},
        {"PG_Class.bak", "relname\x0B\r\n64\r\nx\x0B\r\n",
         "is a name the database system keeps for its own tables"},
        {"Tickets.bak", clients,
         "The file is not a backup of the table \"Tickets\": 1 of its 7 columns"},
        {"Products.bak",
         "CODE\x0BSIZE\x0BWEIGHT\x0B\r\n5\x0B"
         "5\x0B"
         "5\r\nA\x0B"
         "B\x0B"
         "C\x0B\r\n",
         "1 of its 3 columns are columns of the table (CODE). Nothing was changed."},
        {"Items.bak",
         "CODE\x0BSIZE\x0BWEIGHT\x0B\r\n5\x0B"
         "5\x0B"
         "5\r\nA\x0B"
         "B\x0B"
         "C\x0B\r\n",
         "0 of its 3 columns are columns of the table. Nothing was changed."},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QMap<QString, QStringList> before = everyTable();
        const QString path = QDir(m_folder.path()).filePath(QLatin1String(c.file));
        // Keeps any real backup at this path so it can be put back after the case.
        const QByteArray kept = QFile::exists(path) ? readFile(path) : QByteArray();
        writeFile(path, c.content);
        EXPECT_TRUE(failedRestore(path).contains(QLatin1String(c.refusal)))
            << failedRestore(path).toStdString();
        // A refusal must change no table at all.
        EXPECT_EQ(everyTable(), before);
        if (!kept.isEmpty()) {
            writeFile(path, kept);
        }
    }
    // The pg_description file must not have added a description to the system catalog.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_description")),
              descriptions);
}

TEST_F(BackupSafety, BackupAndRestoreReachOnlyTheSitesSchema)
{
    // A temporary table of the same name comes first on the search path of the session.
    sql(QStringLiteral("CREATE TEMPORARY TABLE \"Clients\" (\"NAME\" character varying(40), "
                       "serial serial)"));
    sql(QStringLiteral("INSERT INTO pg_temp.\"Clients\" (\"NAME\") VALUES ('shadow row')"));
    // Names the site's table with its schema, so these checks bypass the temporary table that the
    // search path would find first.
    const QString site = QuoteIdentifier(scalar(QStringLiteral("SELECT current_schema()"))) +
                         QStringLiteral(".\"Clients\"");
    const QString names =
        QStringLiteral("SELECT string_agg(\"NAME\", ',' ORDER BY serial) FROM %1");
    const QString siteNames = scalar(names.arg(site));

    backup();
    EXPECT_FALSE(readFile(backupPath(QStringLiteral("Clients"))).contains("shadow row"));
    sql(QStringLiteral("DELETE FROM %1").arg(site));
    const RestoreReport report = RestoreTableFromFile(db(), backupPath(QStringLiteral("Clients")));
    // Only the site table's three rows come back, in the same order by serial.
    EXPECT_EQ(report.rows, 3);
    EXPECT_EQ(scalar(names.arg(site)), siteNames);
    EXPECT_EQ(scalar(names.arg(QStringLiteral("pg_temp.\"Clients\""))),
              QStringLiteral("shadow row"));
}

// A table whose backup file is altered before it is restored.
struct RestoredFileCase
{
    const char* what;
    const char* table;
    std::function<QByteArray(const QByteArray&)>
        change;               // the backup file as it reaches the restore
    QStringList columnsAfter; // empty: as before
};

TEST_F(BackupSafety, FilesFromEditorsAndOtherTypesRestoreTheirValues)
{
    // Date, integer and timestamp columns have an empty type code, yet their values, NULLs
    // included, must restore unchanged.
    sql(QStringLiteral("CREATE TABLE \"Deliveries\" (\"NOTE\" character varying(10), \"DUE\" date, "
                       "\"COUNT\" integer, \"AT\" timestamp, serial serial NOT NULL)"));
    sql(QStringLiteral("INSERT INTO \"Deliveries\" (\"NOTE\",\"DUE\",\"COUNT\",\"AT\") VALUES "
                       "('dated','2026-12-01',3,'2026-12-01 08:30:00'),('open',NULL,NULL,NULL),"
                       "(NULL,'2027-01-31',0,NULL)"));
    emptyTextNulls();
    backup();
    const RestoredFileCase cases[] = {
        {"our own backup with NULL dates", "Deliveries", [](const QByteArray& f) { return f; }, {}},
        {"saved by an editor with a byte-order mark",
         "Clients",
         [](const QByteArray& f) { return QByteArray("\xEF\xBB\xBF") + f; },
         {}},
        {"a byte-order mark on a file separated by TAB",
         "Products",
         [](const QByteArray& f) {
             // f is const, so the TAB replacement is made on a copy.
             return QByteArray("\xEF\xBB\xBF") + QByteArray(f).replace('\x0B', '\t');
         },
         {}},
    };
    for (const RestoredFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QLatin1String(c.table);
        const QStringList expectedRows = rows(table);
        const QStringList expectedColumns = columns(table);
        // The altered file replaces the backup and the table is emptied, so the restore alone must
        // rebuild the same rows and columns.
        writeFile(backupPath(table), c.change(readFile(backupPath(table))));
        sql(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(table)));
        const RestoreReport report = RestoreTableFromFile(db(), backupPath(table));
        // No column added or ignored shows that the header, with a BOM or TAB separators, was read
        // as the table's own columns.
        EXPECT_TRUE(report.columnsAdded.isEmpty()) << report.columnsAdded.join(',').toStdString();
        EXPECT_TRUE(report.columnsIgnored.isEmpty())
            << report.columnsIgnored.join(',').toStdString();
        EXPECT_EQ(columns(table), expectedColumns);
        EXPECT_EQ(rows(table), expectedRows);
    }
}

// A site whose program role owns only its database (no superuser) restores a
// table that is missing, and keeps owning it.
TEST_F(BackupSafety, ARoleWithoutSuperuserRestoresAMissingTableAndOwnsIt)
{
    // The process id keeps the role name apart from other test runs on the same server.
    const QString role = QStringLiteral("kvt_owner_%1").arg(QCoreApplication::applicationPid());
    sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'restorer'").arg(QuoteIdentifier(role)));
    // The role owns the database but is not a superuser.
    sql(QStringLiteral("ALTER DATABASE %1 OWNER TO %2")
            .arg(QuoteIdentifier(databaseName()), QuoteIdentifier(role)));
    emptyTextNulls();
    backup();
    // The Clients backup is given the name of a table that does not exist, so the restore must
    // create that table.
    QFile::rename(backupPath(QStringLiteral("Clients")), backupPath(QStringLiteral("Depots")));
    {
        ConnectionParameters parameters = server().parameters(databaseName());
        parameters.userName = role;
        parameters.password = QStringLiteral("restorer");
        // The connection is opened as the role, so the table the restore creates belongs to that
        // role.
        Database owner(QStringLiteral("siteOwner"));
        owner.open(parameters);
        const RestoreReport report =
            RestoreTableFromFile(owner, backupPath(QStringLiteral("Depots")));
        EXPECT_TRUE(report.tableCreated);
    }
    EXPECT_EQ(rows(QStringLiteral("Depots")), rows(QStringLiteral("Clients")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT tableowner FROM pg_catalog.pg_tables "
                                    "WHERE tablename = 'Depots'")),
              role);
    // Hands everything the role owns, the database and Depots included, back to the current user
    // so that the role can be dropped.
    sql(QStringLiteral("REASSIGN OWNED BY %1 TO CURRENT_USER").arg(QuoteIdentifier(role)));
    sql(QStringLiteral("DROP ROLE %1").arg(QuoteIdentifier(role)));
}

} // namespace
