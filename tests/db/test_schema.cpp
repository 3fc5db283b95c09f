/*
 * Checks the schema the program builds against a fixed layout, column by column, using the live
 * database the DbFixture base supplies. It also checks that Hotkeys is seeded with numbered rows,
 * that CreateMissingSchema adds only what is missing, and that a failed run leaves nothing behind.
 * The rows helper flattens each catalog query result into space-joined strings, so that whole
 * tables of metadata compare as string lists. expectedTables holds each table as a comma list of
 * name:width specs, and the first test expands these into the rows that information_schema should
 * return.
 */
#include "db/audit_schema.h"
#include "db/db_error.h"
#include "db/query_builders.h"
#include "db/schema.h"
#include "support/db_fixture.h"

using namespace kv;

namespace {

class Schema : public kvtest::DbFixture
{
protected:
    // Runs the statement on a separate query named "check", then walks every row from first to
    // eof. Each row's fields are read as text in fieldNames order and joined by single spaces, so
    // empty fields show up as runs of blanks that the expected strings must reproduce.
    QStringList rows(const QString& statement, const QVariantList& values = {})
    {
        SqlQuery query(db().connectionName(), QStringLiteral("check"));
        query.setSql(statement, values);
        query.open();
        QStringList result;
        for (query.first(); !query.eof(); query.next()) {
            QStringList fields;
            for (const QString& name : query.fieldNames()) {
                fields.append(query.text(name));
            }
            result.append(fields.join(QLatin1Char(' ')));
        }
        return result;
    }
};

// One table's expected name, its primary-key constraint name and its ordered column specs.
struct TableCase
{
    const char* table;
    const char* constraint;
    QString columns; // name:width, or name:numeric(10)
};

// Builds count specs of the form stem, index, suffix, colon, width, with indexes starting at 1.
// For example, numbered("SET", "COLOR", 2, 15) gives "SET1COLOR:15,SET2COLOR:15".
QString numbered(const char* stem, const char* suffix, int count, int width)
{
    QStringList columns;
    for (int i = 1; i <= count; ++i) {
        columns.append(QStringLiteral("%1%2%3:%4")
                           .arg(QLatin1String(stem))
                           .arg(i)
                           .arg(QLatin1String(suffix))
                           .arg(width));
    }
    return columns.join(QLatin1Char(','));
}

// The layout the program and its backups rely on, column by column.
const std::vector<TableCase>& expectedTables()
{
    static const std::vector<TableCase> tables = {
        {"PasswordLog", "PasswordLog_Key",
         QStringLiteral("DATE:8,TIME:8,TYPE:20,STAMPS:20,VALID:1,NOTES:25,PASSWORD:20")},
        {"Clients", "Clients_KEY",
         QStringLiteral("NAME:40,ACCOUNT:6,STREET:30,CITY:20,POSTCODE:8,PHONE:15,FAX:20")},
        {"Products", "Products_KEY", QStringLiteral("NAME:30,CODE:15,PRICE1:10,INSTOCK:10")},
        {"Tickets", "Tickets_KEY",
         QStringLiteral(
             "TICKETNO:6,DATE:8,TIME:8,CLIENTNAME:25,ACCOUNT:6,GOODS:20,PRICEPT:10,REGO:20,TARE:6,"
             "NET:6,") +
             numbered("CUSTOM", "", 6, 254) +
             QStringLiteral(
                 ",NUMNET:numeric(10),TYPE:15,DRIVER:20,STATUS:1,FIRSTWGT:10,SECONDWGT:10,"
                 "PRICETOPAY:10,FWSCALENO:1,SWSCALENO:1,DIRECTION:1")},
        {"Trucks", "Trucks_KEY",
         QStringLiteral("REGO:20,TARE:10,CLIENTNAME:40,ACCOUNT:6,CAPACITY:8,DRIVER:20,Goods:100")},
        {"Hotkeys", "Hotkeys_KEY",
         numbered("SET", "", 20, 30) + QLatin1Char(',') + numbered("SET", "COLOR", 20, 15) +
             QStringLiteral(",KEYNO:2")},
        {"Items", "Items_KEY",
         QStringLiteral(
             "Name:30,Price 1 Desc:30,Price 1 Price:6,Price 2 Desc:30,Price 2 Price:6,Price 3 "
             "Desc:30,"
             "Price 3 Price:6,Price 4 Desc:30,Price 4 Price:6,Price 5 Desc:30,Price 5 Price:6")},
        {"Itemtransactions", "Itemtransactions_KEY",
         QStringLiteral(
             "Date:10,Time:8,Item:30,Price:10,Tax:10,Paytype:20,Pricetype:30,Receiptno:15")},
    };
    return tables;
}

TEST_F(Schema, TablesHaveTheirColumnsTypesKeysAndOwner)
{
    // and the audit trail, the operators, the two of the crossings and the pictures
    EXPECT_EQ(ExistingTables(db()).size(), 8 + 5);
    for (const TableCase& table : expectedTables()) {
        const QString name = QString::fromLatin1(table.table);
        QStringList expected;
        // section splits each spec at its first colon. A numeric spec expects precision 10 and
        // scale 0 with no length. Any other spec expects a varchar of that width, followed by
        // three blanks for the empty precision, scale and nullable fields. For example, "TARE:6"
        // becomes "TARE character varying 6   ".
        for (const QString& column : table.columns.split(QLatin1Char(','))) {
            const QString columnName = column.section(QLatin1Char(':'), 0, 0);
            const QString type = column.section(QLatin1Char(':'), 1);
            expected.append(type.startsWith(QLatin1String("numeric"))
                                ? columnName + QStringLiteral(" numeric  10 0 ")
                                : columnName + QStringLiteral(" character varying ") + type +
                                      QStringLiteral("   "));
        }
        // Every table ends with the serial column, a 32-bit integer. It is the only column
        // expected to be NOT NULL, because the CASE yields NO only for non-nullable columns.
        expected.append(QStringLiteral("serial integer  32 0 NO"));
        EXPECT_EQ(
            rows(QStringLiteral(
                     "SELECT column_name, data_type, character_maximum_length, numeric_precision, "
                     "numeric_scale, CASE WHEN is_nullable = 'NO' THEN 'NO' END "
                     "FROM information_schema.columns WHERE table_name = ? "
                     "ORDER BY ordinal_position"),
                 {name}),
            expected)
            << table.table;
        // The only expected constraint is the named primary key on serial. Tables listed by
        // AuditedTables also carry the deferred kv_audit trigger constraint.
        EXPECT_EQ(rows(QStringLiteral(
                           "SELECT conname, contype, pg_get_constraintdef(oid) FROM pg_constraint "
                           "WHERE conrelid = (SELECT oid FROM pg_class WHERE relname = ?)"),
                       {name}),
                  QStringList{QString::fromLatin1(table.constraint) +
                              QStringLiteral(" p PRIMARY KEY (serial)")} +
                      (AuditedTables().contains(name)
                           ? QStringList{QStringLiteral("kv_audit t TRIGGER DEFERRABLE INITIALLY "
                                                        "DEFERRED")}
                           : QStringList{}))
            << table.table;
        EXPECT_EQ(
            rows(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = ?"), {name}),
            QStringList{QStringLiteral("postgres")});
    }
}

TEST_F(Schema, HotkeysHoldTwentySevenNumberedRows)
{
    // Selects KEYNO from 01 to 27, ordered by KEYNO. The rows must come back as zero-padded 01
    // through 27, with their SET columns still null.
    SqlQuery& hotkeys = db().tbHotKeys();
    BuildRangeQuery(hotkeys, QStringLiteral("Hotkeys"), QStringLiteral("KEYNO"),
                    QStringLiteral("01"), QStringLiteral("27"), QStringLiteral("KEYNO"), {});
    ASSERT_EQ(hotkeys.recordCount(), 27);
    int n = 0;
    for (hotkeys.first(); !hotkeys.eof(); hotkeys.next()) {
        EXPECT_EQ(hotkeys.text(QStringLiteral("KEYNO")),
                  QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(hotkeys.value(QStringLiteral("SET1")).isNull());
        EXPECT_TRUE(hotkeys.value(QStringLiteral("SET20COLOR")).isNull());
    }
    // Counting the whole table shows that there are no rows outside the 01–27 range.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM \"Hotkeys\"")),
              QStringList{QStringLiteral("27")});
}

TEST_F(Schema, MissingPiecesAreAddedAndNothingElse)
{
    // The keys, the search indexes, the audit trail's key and two indexes, the
    // audit window's three, the operators' key and unique name, and the
    // crossings' two keys and their time, and the pictures' key and three lookups.
    EXPECT_EQ(ExistingIndexes(db()).size(), 8 + 12 + 3 + 3 + 2 + 3 + 4);
    // The fixture's schema is already complete, so a second run must create nothing.
    const SchemaChanges none = CreateMissingSchema(db());
    EXPECT_TRUE(none.tablesCreated.isEmpty());
    EXPECT_TRUE(none.indexesCreated.isEmpty());

    db().execute(QStringLiteral("DROP TABLE \"Items\""));
    db().execute(QStringLiteral("DROP INDEX \"Tickets_REGO_STATUS_idx\""));
    // KEYNO is text, but two-digit zero-padded keys compare in numeric order, so this deletes keys
    // 21 to 27.
    db().execute(QStringLiteral("DELETE FROM \"Hotkeys\" WHERE \"KEYNO\" > '20'"));
    // The repair recreates Items, its Name index and the dropped Tickets index, in that reported
    // order. A Hotkeys table that still has rows is not topped back up to 27.
    const SchemaChanges repaired = CreateMissingSchema(db());
    EXPECT_EQ(repaired.tablesCreated, QStringList{QStringLiteral("Items")});
    EXPECT_EQ(repaired.indexesCreated, (QStringList{QStringLiteral("Tickets_REGO_STATUS_idx"),
                                                    QStringLiteral("Items_Name_idx")}));
    EXPECT_FALSE(repaired.hotkeyRowsAdded);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM \"Hotkeys\"")),
              QStringList{QStringLiteral("20")});
}

TEST_F(Schema, AFailedCreationLeavesNoHalfSchema)
{
    // Dropping Trucks lets the test see whether any table gets created before the clash with the
    // Items view stops the run.
    db().execute(QStringLiteral("DROP TABLE \"Trucks\", \"Items\""));
    // A table of that name that is not ours stops the creation of the others.
    db().execute(QStringLiteral("CREATE VIEW \"Items\" AS SELECT 1 AS x"));
    // After the throw, the 6 + 5 count and the absent Trucks show that the tables created earlier
    // in the run were not kept.
    EXPECT_THROW(CreateMissingSchema(db()), DbError);
    // and the audit trail, the operators, the crossings and the pictures
    EXPECT_EQ(ExistingTables(db()).size(), 6 + 5);
    EXPECT_FALSE(ExistingTables(db()).contains(QStringLiteral("Trucks")));
}

} // namespace
