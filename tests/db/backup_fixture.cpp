/*
 * Builds a test database for backup and restore and offers helpers that turn it back into
 * comparable text. SetUp fills several program tables with awkward values (non-ASCII text, quotes,
 * a backslash, a tab, line breaks, negatives and NULLs) and creates an Accounts table with
 * varchar, text, numeric, double, boolean and serial columns. siteTables picks the tables a backup
 * covers, and rows, everyTable and columns snapshot them, so a test can record a table, back it
 * up, change it, restore it and compare. emptyTextNulls must run before such a snapshot when text
 * NULLs are meant to match a restore. The remaining helpers run the library's backup and restore
 * against the temporary folder and read or write its files.
 */
#include "backup_fixture.h"

#include "core/errors.h"
#include "db/audit_schema.h"
#include "db/crossing_store.h"
#include "db/operator_register.h"
#include "db/picture_store.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "db/table_restore.h"

#include <QDir>
#include <QFile>

namespace kvtest {

void BackupFixture::SetUp()
{
    // If the base setup failed fatally the database may not be usable, so nothing more is added.
    DbFixture::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // The temporary folder is created together with the fixture, and it must exist before any test
    // writes into it.
    ASSERT_TRUE(m_folder.isValid());
    // Values are bound as parameters, so quotes, a backslash, a tab and non-ASCII text reach the
    // table exactly as written; there are fifteen values, five for each row.
    sql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\",\"ACCOUNT\",\"STREET\",\"CITY\",\"FAX\") "
                       "VALUES (?,?,?,?,?),(?,?,?,?,?),(?,?,?,?,?)"),
        {QStringLiteral(u"Müller & Söhne"), QStringLiteral("C001"), QStringLiteral(u"Straße 5"),
         QStringLiteral(u"Zürich"), QString(), QStringLiteral("O'Brien \"Haulage\""),
         QStringLiteral("C002"), QStringLiteral("1 Quarry Rd"), QStringLiteral("Ballarat"),
         QStringLiteral("03 5331"), QStringLiteral(u"Café €uro"), QStringLiteral("C003"),
         QStringLiteral("back\\slash\ttab"), QString(), QString()});
    // Number-like values kept in text columns, including a negative stock.
    sql(QStringLiteral("INSERT INTO \"Products\" (\"NAME\",\"CODE\",\"PRICE1\",\"INSTOCK\") "
                       "VALUES ('Sand','S1','12.50','500'),('Gravel','G2','20.00','-3')"));
    sql(QStringLiteral("INSERT INTO \"Trucks\" (\"REGO\",\"TARE\",\"CLIENTNAME\",\"Goods\") VALUES "
                       "('ABC123','8000','Café €uro','Sand'),('XYZ9','12000','','')"));
    // NET is text and NUMNET a number: the second ticket has empty text against a NULL number, and
    // the third has negative values in both.
    sql(QStringLiteral(
        "INSERT INTO \"Tickets\" (\"TICKETNO\",\"DATE\",\"CLIENTNAME\",\"REGO\",\"NET\","
        "\"NUMNET\",\"CUSTOM1\",\"STATUS\") VALUES "
        "('000001','20261201','Café €uro','ABC123','12000',12000,'Order 1','C'),"
        "('000002','20261202','','XYZ9','',NULL,'','I'),"
        "('000003','20261203','Ñandú','ABC123','-40',-40,'ümlaut','C')"));
    sql(QStringLiteral("INSERT INTO \"Items\" (\"Name\",\"Price 1 Desc\",\"Price 1 Price\") "
                       "VALUES ('Bag of lime','Each','9.95')"));
    sql(QStringLiteral("INSERT INTO \"Itemtransactions\" (\"Date\",\"Item\",\"Price\",\"Paytype\") "
                       "VALUES ('01/12/2026','Bag of lime','9.95','CASH')"));
    sql(QStringLiteral("INSERT INTO \"PasswordLog\" (\"DATE\",\"TYPE\",\"VALID\") "
                       "VALUES ('20261201','Supervisor','Y')"));
    // An update rather than an insert: it changes something only if a Hotkeys row with KEYNO '01'
    // already exists.
    sql(QStringLiteral("UPDATE \"Hotkeys\" SET \"SET1\" = 'Lime', \"SET1COLOR\" = 'clRed' "
                       "WHERE \"KEYNO\" = '01'"));
    // The column named serial is the one rows() strips and orders by.
    sql(QStringLiteral("CREATE TABLE \"Accounts\" (\"NAME\" character varying(20), \"NOTES\" text, "
                       "\"AMOUNT\" numeric(12,2), \"RATE\" double precision, \"PAID\" boolean, "
                       "serial serial NOT NULL)"));
    // The rows cover a CRLF and a bare LF in text, NULL numeric and double values, an empty string
    // beside a NULL boolean, and a tiny value written in exponent form.
    sql(QStringLiteral("INSERT INTO \"Accounts\" (\"NAME\",\"NOTES\",\"AMOUNT\",\"RATE\",\"PAID\") "
                       "VALUES (?,?,?,?,?),(?,?,?,?,?),(?,?,?,?,?)"),
        {QStringLiteral(u"Jürgen"), QStringLiteral("a\r\nb"), QStringLiteral("1234.50"),
         QStringLiteral("0.125"), true, QStringLiteral("Empty"), QStringLiteral("line\nonly"),
         QVariant(), QVariant(), false, QStringLiteral("Nulls"), QStringLiteral(""),
         QStringLiteral("-0.01"), QStringLiteral("1e-7"), QVariant()});
}

QStringList BackupFixture::siteTables()
{
    // The audit trail is not part of the backup and only grows; the operators
    // stay in the database, and so do the crossings and the pictures.
    QStringList tables = kv::ExistingTables(db());
    // removeAll drops every match and does nothing when a table is missing.
    tables.removeAll(kv::AuditTable);
    tables.removeAll(kv::OperatorsTable);
    tables.removeAll(kv::CrossingsTable);
    tables.removeAll(kv::CrossingTicketsTable);
    tables.removeAll(kv::PicturesTable);
    return tables;
}

void BackupFixture::sql(const QString& statement, const QVariantList& values)
{
    db().execute(statement, values);
}

void BackupFixture::emptyTextNulls()
{
    for (const QString& table : siteTables()) {
        // One query for each table, listing only its varchar and text columns.
        kv::SqlQuery query(db().connectionName(), QStringLiteral("textColumns"));
        query.setSql(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                    "table_schema = current_schema() AND table_name = ? AND "
                                    "data_type IN ('character varying', 'text')"),
                     {table});
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            // Names are quoted, because they carry mixed case and spaces (e.g. "Price 1 Desc").
            const QString column = kv::QuoteIdentifier(query.valueAt(query.recNo(), 0).toString());
            // %2 appears twice, so the same column is both set and tested for NULL.
            sql(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL")
                    .arg(kv::QuoteIdentifier(table), column));
        }
    }
}

QStringList BackupFixture::rows(const QString& table)
{
    kv::SqlQuery query(db().connectionName(), QStringLiteral("rows"));
    // to_jsonb keeps the types apart (NULL, "" and 0 differ), and removing 'serial' lets rows be
    // compared across reloads. The rows are ordered by serial and then by their text; in a table
    // without serial the first key is NULL everywhere, so the text alone decides.
    query.setSql(
        QStringLiteral(
            "SELECT (to_jsonb(t) - 'serial')::text FROM %1 t ORDER BY to_jsonb(t) -> 'serial', 1")
            .arg(kv::QuoteIdentifier(table)));
    query.open();
    QStringList result;
    for (query.first(); !query.eof(); query.next()) {
        result.append(query.valueAt(query.recNo(), 0).toString());
    }
    return result;
}

QMap<QString, QStringList> BackupFixture::everyTable()
{
    QMap<QString, QStringList> tables;
    for (const QString& table : siteTables()) {
        // Compared as sets of rows: the order of rows with equal keys is the server's choice.
        QStringList tableRows = rows(table);
        // A plain string sort, so equal snapshots compare equal whatever order the server
        // returned.
        tableRows.sort();
        tables.insert(table, tableRows);
    }
    return tables;
}

QStringList BackupFixture::columns(const QString& table)
{
    kv::SqlQuery query(db().connectionName(), QStringLiteral("columns"));
    // Yields e.g. "NAME character varying(20)"; coalesce gives "NOTES text" when there is no
    // length.
    query.setSql(QStringLiteral("SELECT column_name || ' ' || data_type || "
                                "coalesce('(' || character_maximum_length || ')', '') "
                                "FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = ? ORDER BY ordinal_position"),
                 {table});
    query.open();
    QStringList result;
    for (query.first(); !query.eof(); query.next()) {
        result.append(query.valueAt(query.recNo(), 0).toString());
    }
    return result;
}

QString BackupFixture::backupPath(const QString& table) const
{
    // E.g. <folder>/Clients.bak, one file per table.
    return QDir(m_folder.path()).filePath(table + QStringLiteral(".bak"));
}

QByteArray BackupFixture::readFile(const QString& path) const
{
    QFile file(path);
    // A non-fatal check, because a value must still be returned; if the open fails, the result is
    // empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void BackupFixture::writeFile(const QString& path, const QByteArray& bytes) const
{
    QFile file(path);
    // A fatal assertion in a void helper only leaves this helper, so nothing is written when the
    // open fails.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

kv::BackupReport BackupFixture::backup(const kv::ProgressCallback& progress)
{
    // Runs the library's folder backup into the fixture's temporary folder and passes the progress
    // callback on.
    return kv::BackupTablesToFolder(db(), m_folder.path(), 11, progress);
}

QString BackupFixture::failedRestore(const QString& path)
{
    // Only kv::Error is caught; any other exception still escapes to the test.
    try {
        kv::RestoreTableFromFile(db(), path);
    } catch (const kv::Error& error) {
        return error.message();
    }
    ADD_FAILURE() << "the restore of " << path.toStdString() << " succeeded";
    return {};
}

} // namespace kvtest
