/*
 * Tests writing each table to a backup file and reading it back with RestoreTableFromFile, using
 * the BackupFixture's folder, sample tables and helpers such as backup, everyTable, rows, columns,
 * sql and failedRestore. A file holds a line of column names, a line of column types, then one
 * line per row; each field ends in code 11 and each line in CR LF. Restore must leave the table as
 * it was when a file is damaged or cancelled, build a missing table from the file's types, skip
 * file columns the table lacks, and keep table and column names from files as names only. Backup
 * reports values it had to change and tables it could not write, without stopping at the first
 * failure.
 */
#include "backup_fixture.h"
#include "core/errors.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "db/table_backup.h"
#include "db/table_restore.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace kv;

namespace {

using TableBackup = kvtest::BackupFixture;

TEST_F(TableBackup, EveryTableComesBackWithIdenticalRows)
{
    // Restore brings null text back as empty text (see NullTextComesBackEmpty), so null text is
    // dealt with before the snapshot for the final comparison to hold.
    emptyTextNulls();
    const QMap<QString, QStringList> before = everyTable();
    ASSERT_EQ(before.size(), 9);

    const BackupReport report = backup();
    EXPECT_FALSE(report.failed());
    EXPECT_TRUE(report.notes.isEmpty()) << report.notes.join('\n').toStdString();
    ASSERT_EQ(report.tables.size(), 9u);
    for (const TableBackupOutcome& table : report.tables) {
        EXPECT_TRUE(table.error.isEmpty())
            << table.table.toStdString() << table.error.toStdString();
        EXPECT_EQ(table.file, backupPath(table.table));
        // Each file's row count matches the table at the time of backup.
        EXPECT_EQ(table.rows, before.value(table.table).size()) << table.table.toStdString();
    }

    // What the operator would have done to the data since.
    for (const QString& table : before.keys()) {
        sql(QStringLiteral("DELETE FROM %1 WHERE serial % 2 = 1").arg(QuoteIdentifier(table)));
    }
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('added later')"));
    sql(QStringLiteral("UPDATE \"Accounts\" SET \"PAID\" = NULL, \"NOTES\" = 'x'"));

    for (const QString& table : before.keys()) {
        const RestoreReport restored = RestoreTableFromFile(db(), backupPath(table));
        EXPECT_EQ(restored.rows, before.value(table).size()) << table.toStdString();
        // The tables still exist with the same columns, so nothing is created and no file column
        // is skipped.
        EXPECT_FALSE(restored.tableCreated);
        EXPECT_TRUE(restored.columnsIgnored.isEmpty());
    }
    EXPECT_EQ(everyTable(), before);
}

TEST_F(TableBackup, FileLayoutCarriesTypesBooleansMemoBreaksAndLatinText)
{
    backup();
    const QByteArray accounts = readFile(backupPath(QStringLiteral("Accounts")));
    const QList<QByteArray> lines = accounts.split('\n');
    // Splitting on LF gives six pieces: header, types, three rows, and an empty piece after the
    // final CR LF.
    ASSERT_EQ(lines.size(), 6); // header, types, three rows, nothing after the last CR LF
    // Every line ends with a separator after its last field and then CR.
    EXPECT_EQ(lines[0], "NAME\x0BNOTES\x0B"
                        "AMOUNT\x0BRATE\x0BPAID\x0Bserial\x0B\r");
    // The types line gives a width for a character column, M for a memo, N for a number, B for a
    // boolean and nothing for serial; the restore test below rebuilds these as varchar(20), text,
    // numeric, boolean and integer.
    EXPECT_EQ(lines[1], "20\x0BM\x0BN\x0BN\x0B"
                        "B\x0B\r");
    // Inside a memo, a line break is stored as codes 3 and 2; numbers keep their text, such as the
    // trailing zero in 1234.50, and booleans are written True or False.
    EXPECT_EQ(lines[2], "J\xFCrgen\x0B"
                        "a\x03\x02"
                        "b\x0B"
                        "1234.50\x0B"
                        "0.125\x0BTrue\x0B"
                        "1\x0B\r");
    EXPECT_EQ(lines[3], "Empty\x0Bline\x02only\x0B\x0B\x0B"
                        "False\x0B"
                        "2\x0B\r");
    // A null number or boolean is written as an empty field.
    EXPECT_EQ(lines[4], "Nulls\x0B\x0B-0.01\x0B"
                        "1e-07\x0B\x0B"
                        "3\x0B\r");
    EXPECT_TRUE(lines[5].isEmpty());
    // Text outside ASCII is written as single bytes, not UTF-8.
    EXPECT_TRUE(readFile(backupPath(QStringLiteral("Clients"))).contains("Caf\xE9 \x80uro"));
}

TEST_F(TableBackup, NullTextComesBackEmptyWhileNullNumbersAndBooleansStayNull)
{
    sql(QStringLiteral("INSERT INTO \"Accounts\" (\"NAME\",\"NOTES\") VALUES (NULL, NULL)"));
    backup();
    RestoreTableFromFile(db(), backupPath(QStringLiteral("Accounts")));
    // An empty field cannot tell null text from empty text, so NAME and NOTES come back as "",
    // while empty numbers and booleans are read back as null.
    EXPECT_EQ(
        rows(QStringLiteral("Accounts")).last(),
        QStringLiteral(R"({"NAME": "", "PAID": null, "RATE": null, "NOTES": "", "AMOUNT": null})"));
}

TEST_F(TableBackup, RestoreIntoADatabaseWithoutTheTableCreatesEveryColumnOfTheFile)
{
    emptyTextNulls();
    const QStringList clientColumns = columns(QStringLiteral("Clients"));
    const QStringList clientRows = rows(QStringLiteral("Clients"));
    const QStringList accountRows = rows(QStringLiteral("Accounts"));
    backup();
    sql(QStringLiteral("DROP TABLE \"Clients\""));
    sql(QStringLiteral("DROP TABLE \"Accounts\""));

    const RestoreReport clients = RestoreTableFromFile(db(), backupPath(QStringLiteral("Clients")));
    EXPECT_TRUE(clients.tableCreated);
    // The table is rebuilt from the file's header and types, so all eight Clients columns are
    // added with their original types.
    EXPECT_EQ(clients.columnsAdded.size(), 8);
    EXPECT_EQ(columns(QStringLiteral("Clients")), clientColumns);
    EXPECT_EQ(rows(QStringLiteral("Clients")), clientRows);

    RestoreTableFromFile(db(), backupPath(QStringLiteral("Accounts")));
    // Each file type maps to one column type: the width 20 becomes varchar(20), M text, N numeric,
    // B boolean and the serial column integer.
    EXPECT_EQ(columns(QStringLiteral("Accounts")),
              (QStringList{"NAME character varying(20)", "NOTES text", "AMOUNT numeric",
                           "RATE numeric", "PAID boolean", "serial integer"}));
    // RATE comes back as a numeric column; the values are the same numbers.
    EXPECT_EQ(rows(QStringLiteral("Accounts")).size(), accountRows.size());
    EXPECT_EQ(rows(QStringLiteral("Accounts")).first(), accountRows.first());

    // serial numbers the rows itself and is no primary key; the table belongs to postgres.
    SqlQuery check(db().connectionName(), QStringLiteral("check"));
    // One row answers five questions: the serial values, the column's default, whether it allows
    // null, the table's constraint count and its owner.
    check.setSql(QStringLiteral(
        "SELECT (SELECT string_agg(serial::text, ',' ORDER BY serial) FROM \"Clients\"), "
        "(SELECT column_default FROM information_schema.columns WHERE table_schema = "
        "current_schema() AND table_name = 'Clients' AND column_name = 'serial'), "
        "(SELECT is_nullable FROM information_schema.columns WHERE table_schema = "
        "current_schema() AND table_name = 'Clients' AND column_name = 'serial'), "
        "(SELECT count(*) FROM pg_catalog.pg_constraint WHERE conrelid = '\"Clients\"'::regclass), "
        "(SELECT tableowner FROM pg_catalog.pg_tables WHERE tablename = 'Clients')"));
    check.open();
    // serial numbers the restored rows 1, 2 and 3 in order and gets a sequence default, not null
    // and no primary key.
    EXPECT_EQ(check.valueAt(0, 0).toString(), QStringLiteral("1,2,3"));
    EXPECT_TRUE(check.valueAt(0, 1).toString().startsWith(QLatin1String("nextval(")));
    EXPECT_EQ(check.valueAt(0, 2).toString(), QStringLiteral("NO"));
    EXPECT_EQ(check.valueAt(0, 3).toInt(), 0);
    EXPECT_EQ(check.valueAt(0, 4).toString(), QStringLiteral("postgres"));
}

TEST_F(TableBackup, AnExistingTableLackingAColumnKeepsItsColumns)
{
    emptyTextNulls();
    backup();
    // After dropping FAX the table no longer matches the file, which still carries the FAX column.
    sql(QStringLiteral("ALTER TABLE \"Clients\" DROP COLUMN \"FAX\""));
    const QStringList columnsBefore = columns(QStringLiteral("Clients"));
    const QStringList expected = rows(QStringLiteral("Clients"));
    sql(QStringLiteral("DELETE FROM \"Clients\""));

    const RestoreReport report = RestoreTableFromFile(db(), backupPath(QStringLiteral("Clients")));
    EXPECT_TRUE(report.columnsAdded.isEmpty());
    // The file's FAX values are left out and reported by name; the table is not widened to take
    // them.
    EXPECT_EQ(report.columnsIgnored, QStringList{QStringLiteral("FAX")});
    EXPECT_EQ(columns(QStringLiteral("Clients")), columnsBefore);
    EXPECT_EQ(rows(QStringLiteral("Clients")), expected);
}

TEST_F(TableBackup, TabSeparatedFileRestores)
{
    // Tab also works as the separator. Every type here is a width, so all four columns are
    // character columns and PRICE1 keeps the text 31.00 and the empty string as they are.
    writeFile(backupPath(QStringLiteral("Products")),
              "NAME\tCODE\tPRICE1\tINSTOCK\tserial\t\r\n30\t15\t10\t10\t\r\n"
              "Blue metal\tBM\t31.00\t250\t17\t\r\n"
              "\r\n"
              "Top soil \xBD\tTS\t\t-5\t18\r\n");
    const RestoreReport report = RestoreTableFromFile(db(), backupPath(QStringLiteral("Products")));
    // Two rows: the line holding only CR LF is skipped, and the last line, which lacks a trailing
    // separator, still counts.
    EXPECT_EQ(report.rows, 2);
    EXPECT_EQ(rows(QStringLiteral("Products")),
              (QStringList{
                  R"({"CODE": "BM", "NAME": "Blue metal", "PRICE1": "31.00", "INSTOCK": "250"})",
                  QStringLiteral(u"{\"CODE\": \"TS\", \"NAME\": \"Top soil ½\", \"PRICE1\": \"\", "
                                 u"\"INSTOCK\": \"-5\"}")}));
}

// One way of damaging a good backup: a name for the trace, the table whose file is changed, the
// change, and text the refusal must contain.
struct DamageCase
{
    const char* name;
    const char* table;
    std::function<QByteArray(QByteArray)> damage;
    const char* message;
};

// Replaces line number (counted from 1) with line. Splitting on LF leaves each line's CR in place,
// so the new line gets one added; for example 9 replaces the seventh row, after the header and the
// types.
QByteArray replaceLine(QByteArray file, int number, const QByteArray& line)
{
    QList<QByteArray> lines = file.split('\n');
    lines[number - 1] = line + '\r';
    return lines.join('\n');
}

TEST_F(TableBackup, TruncatedOrDamagedFileLeavesTheTableAsItWas)
{
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\",\"ACCOUNT\") SELECT 'Client ' || g, "
                       "'A' || g FROM generate_series(1, 20) g"));
    backup();
    // 41 characters, one more than varchar(40) allows.
    const QByteArray tooLong(41, 'x');
    const DamageCase cases[] = {
        {"cut inside a row", "Clients",
         [](QByteArray f) { return f.left(f.indexOf("Client 7") + 4); },
         "Line 12 of the file is incomplete"},
        {"cut inside the header", "Clients",
         [](QByteArray f) { return f.left(f.indexOf('\n') + 5); },
         "ends before the end of its line 2"},
        {"a value missing", "Clients",
         [](QByteArray f) { return replaceLine(f, 9, "only\x0Btwo\x0B"); },
         "Line 9 of the file: it holds 2 values where the first line names 8 columns"},
        {"a value too long after an empty line", "Clients",
         [&](QByteArray f) {
             f = replaceLine(f, 8, tooLong + "\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B");
             return f.replace("\r\nClient 2", "\r\n\r\nClient 2");
         },
         "Line 9 of the file: value too long for type character varying(40)"},
        {"a number that is not one", "Tickets",
         [](QByteArray f) {
             return f.replace("\x0B-40\x0B", "\x0B"
                                             "forty\x0B");
         },
         "Line 5 of the file: invalid input syntax for type numeric: \"forty\""},
        {"a width that is not digits", "Clients",
         [](QByteArray f) { return f.replace("\r\n40\x0B", "\r\n40);DROP TABLE \"Tickets\"\x0B"); },
         "a width is a whole number from 1 to 10485760"},
        {"no columns", "Clients", [](QByteArray) { return QByteArray("\r\n\r\n"); },
         "names no columns"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QLatin1String(c.table);
        const QByteArray good = readFile(backupPath(table));
        // One row is deleted first so that the table differs from the file and a partly applied
        // restore would show in the comparison below.
        sql(QStringLiteral("DELETE FROM %1 WHERE serial = (SELECT min(serial) FROM %1)")
                .arg(QuoteIdentifier(table)));
        const QMap<QString, QStringList> before = everyTable();
        writeFile(backupPath(table), c.damage(good));
        EXPECT_TRUE(failedRestore(backupPath(table)).contains(QLatin1String(c.message)))
            << failedRestore(backupPath(table)).toStdString();
        // A refused file leaves every table, not just the target, exactly as it was.
        EXPECT_EQ(everyTable(), before);
        // The good file is written back because each case starts from it.
        writeFile(backupPath(table), good);
    }
}

TEST_F(TableBackup, FileNamedWithQuotesOrSemicolonsChangesOnlyItsOwnTable)
{
    const QString names[] = {QStringLiteral("Clients\"; DROP TABLE \"Tickets"),
                             QStringLiteral("x'); DELETE FROM \"Trucks\"; --"),
                             QStringLiteral("Products\" ADD COLUMN \"evil")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QMap<QString, QStringList> before = everyTable();
        // The file name without .bak becomes the table name exactly, quotes and semicolons
        // included, and so does the header's odd column name.
        writeFile(QDir(m_folder.path()).filePath(name + QStringLiteral(".bak")),
                  "NAME\x0BNOTE\"); DROP TABLE \"Clients\"; --\x0Bserial\x0B\r\n10\x0BM\x0B\r\n"
                  "one\x0B"
                  "first\x0B"
                  "1\x0B\r\ntwo\x0B;\x0B"
                  "2\x0B\r\n");
        const RestoreReport report =
            RestoreTableFromFile(db(), QDir(m_folder.path()).filePath(name + ".bak"));
        EXPECT_TRUE(report.tableCreated);
        EXPECT_EQ(columns(name),
                  (QStringList{"NAME character varying(10)",
                               "NOTE\"); DROP TABLE \"Clients\"; -- text", "serial integer"}));
        EXPECT_EQ(rows(name).size(), 2);
        QMap<QString, QStringList> after = everyTable();
        after.remove(name);
        // Apart from the new table, every other table is as before.
        EXPECT_EQ(after, before);
    }
}

TEST_F(TableBackup, NamesThatCannotBeTablesOfThisDatabaseAreRefused)
{
    const QMap<QString, QStringList> before = everyTable();
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("Clients.txt"), "is not a backup file"},
        {QStringLiteral(".bak"), "is not a backup file"},
        {QString(64, QLatin1Char('T')) + QStringLiteral(".bak"), "cannot be the name of a table"}};
    for (const auto& [name, message] : cases) {
        const QString path = QDir(m_folder.path()).filePath(name);
        writeFile(path, "NAME\x0B\r\n10\r\nx\x0B\r\n");
        EXPECT_TRUE(failedRestore(path).contains(QLatin1String(message))) << name.toStdString();
    }
    EXPECT_EQ(everyTable(), before);
}

TEST_F(TableBackup, ValuesTheFormatCannotCarryAreNamedAndChangedVisibly)
{
    sql(QStringLiteral("DELETE FROM \"Clients\""));
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\",\"STREET\",\"CITY\") VALUES (?,?,?)"),
        {QStringLiteral("two\r\nlines"), QStringLiteral("tab\x0Bsep\x02"),
         QStringLiteral(u"Łódź")});
    const BackupReport report = backup();
    EXPECT_FALSE(report.failed());
    // Three values were changed, although STREET had two problems: the count is of values, not of
    // problems.
    EXPECT_EQ(report.changedValues, 3);
    EXPECT_TRUE(report.notes.contains(
        QStringLiteral("Table Clients, row 1, column NAME: a line break was written as a space.")));
    EXPECT_TRUE(report.notes.contains(QStringLiteral(
        "Table Clients, row 1, column STREET: the separator (code 11) was written as a space; a "
        "character with code 2 or 3 was written as a space.")));
    EXPECT_TRUE(report.notes.contains(QStringLiteral(
        "Table Clients, row 1, column CITY: characters outside Windows-1252 were written as "
        "\"?\".")));
    RestoreTableFromFile(db(), backupPath(QStringLiteral("Clients")));
    EXPECT_TRUE(rows(QStringLiteral("Clients"))
                    .first()
                    .contains(QStringLiteral(u"\"CITY\": \"?ód?\", \"NAME\": \"two  lines\"")))
        << rows(QStringLiteral("Clients")).first().toStdString();
}

TEST_F(TableBackup, CancelledRestoreChangesNothingAndCancelledBackupKeepsOlderFiles)
{
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") SELECT 'Client ' || g "
                       "FROM generate_series(1, 10000) g"));
    backup();
    // Half the rows are deleted so a restore that ran even partly would show in the comparison
    // below.
    sql(QStringLiteral("DELETE FROM \"Clients\" WHERE serial > 5000"));
    const QStringList before = rows(QStringLiteral("Clients"));
    int calls = 0;
    EXPECT_THROW(RestoreTableFromFile(db(), backupPath(QStringLiteral("Clients")),
                                      [&](const TransferProgress& progress) {
                                          EXPECT_EQ(progress.table, QStringLiteral("Clients"));
                                          EXPECT_GT(progress.done, 0);
                                          // Returns false on the second report, which must stop
                                          // the restore with RestoreCancelled and no change to the
                                          // table.
                                          return ++calls < 2;
                                      }),
                 RestoreCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rows(QStringLiteral("Clients")), before);

    const QByteArray older = readFile(backupPath(QStringLiteral("Clients")));
    const BackupReport report = backup([](const TransferProgress& progress) {
        // Stops the backup once Clients has written 4096 rows; other tables go on.
        return progress.table != QLatin1String("Clients") || progress.rows < 4096;
    });
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.failed());
    // The cancelled backup leaves the earlier Clients file byte for byte, so a cancel never leaves
    // a half-written file.
    EXPECT_EQ(readFile(backupPath(QStringLiteral("Clients"))), older);
}

TEST_F(TableBackup, ATableThatFailsIsReportedAndTheOthersAreWritten)
{
    // A table name with a path in it cannot become a file in the backup folder.
    sql(QStringLiteral("CREATE TABLE \"../escape\" (\"A\" character varying(5))"));
    const BackupReport report = backup();
    EXPECT_TRUE(report.failed());
    int failures = 0;
    for (const TableBackupOutcome& table : report.tables) {
        if (table.table == QLatin1String("../escape")) {
            ++failures;
            EXPECT_TRUE(table.error.contains(QLatin1String("cannot be used as a file name")));
        } else {
            EXPECT_TRUE(table.error.isEmpty());
            EXPECT_TRUE(QFile::exists(table.file));
        }
    }
    EXPECT_EQ(failures, 1);
    // Nothing is written outside the folder for the refused table, while every other table has its
    // file.
    EXPECT_FALSE(QFile::exists(QDir(m_folder.path()).filePath(QStringLiteral("../escape.bak"))));
}

} // namespace
