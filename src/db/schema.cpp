/*
 * Holds the program's tables and indexes as data and turns them into PostgreSQL statements. The
 * catalogue is built once into function-local statics that SchemaTables and SchemaIndexes return.
 * CreateMissingSchema compares the catalogue with the pg_catalog listings of the current schema
 * and, inside one transaction, creates the absent tables, the hotkey rows and the indexes of the
 * new tables. It also calls the audit, operator, crossing and picture creators.
 * CreateMissingIndexes then builds the missing indexes of existing tables one by one,
 * concurrently, and records each failure; IndexFailureReport turns those failures into log text.
 */
#include "schema.h"

#include "audit_schema.h"
#include "core/text_helpers.h"
#include "crossing_store.h"
#include "database.h"
#include "db_error.h"
#include "operator_register.h"
#include "picture_store.h"
#include "quote_identifier.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// Width is in characters: text("NAME", 40) yields NAME of type character varying(40).
ColumnDefinition text(const QString& name, int width)
{
    return {name, QStringLiteral("character varying(%1)").arg(width)};
}

// Names run stem, number, suffix from 1 to count: ("CUSTOM", {}, 6, 254) gives CUSTOM1 to CUSTOM6,
// and ("SET", "COLOR", 20, 15) gives SET1COLOR to SET20COLOR.
std::vector<ColumnDefinition> numbered(const QString& stem, const QString& suffix, int count,
                                       int width)
{
    std::vector<ColumnDefinition> columns;
    for (int i = 1; i <= count; ++i) {
        columns.push_back(text(stem + QString::number(i) + suffix, width));
    }
    return columns;
}

// Without an explicit constraint the key constraint is the table name plus _KEY, for example
// Clients_KEY; PasswordLog passes its own PasswordLog_Key.
TableDefinition table(const QString& name, std::vector<ColumnDefinition> columns,
                      const QString& constraint = {})
{
    return {name, std::move(columns),
            constraint.isEmpty() ? name + QStringLiteral("_KEY") : constraint};
}

// Push order here is both the creation order and the column order of each CREATE TABLE statement.
std::vector<TableDefinition> makeTables()
{
    std::vector<TableDefinition> tables;
    tables.push_back(table(QStringLiteral("PasswordLog"),
                           {text("DATE", 8), text("TIME", 8), text("TYPE", 20), text("STAMPS", 20),
                            text("VALID", 1), text("NOTES", 25), text("PASSWORD", 20)},
                           QStringLiteral("PasswordLog_Key")));
    tables.push_back(
        table(QStringLiteral("Clients"),
              {text("NAME", 40), text("ACCOUNT", 6), text("STREET", 30), text("CITY", 20),
               text("POSTCODE", 8), text("PHONE", 15), text("FAX", 20)}));
    tables.push_back(table(QStringLiteral("Products"), {text("NAME", 30), text("CODE", 15),
                                                        text("PRICE1", 10), text("INSTOCK", 10)}));

    std::vector<ColumnDefinition> tickets{
        text("TICKETNO", 6), text("DATE", 8),   text("TIME", 8),     text("CLIENTNAME", 25),
        text("ACCOUNT", 6),  text("GOODS", 20), text("PRICEPT", 10), text("REGO", 20),
        text("TARE", 6),     text("NET", 6)};
    for (ColumnDefinition& custom : numbered(QStringLiteral("CUSTOM"), {}, 6, 254)) {
        tickets.push_back(std::move(custom));
    }
    // NUMNET is the only numeric column; it sits between CUSTOM6 and TYPE.
    tickets.push_back({QStringLiteral("NUMNET"), QStringLiteral("numeric(10)")});
    for (const ColumnDefinition& column :
         {text("TYPE", 15), text("DRIVER", 20), text("STATUS", 1), text("FIRSTWGT", 10),
          text("SECONDWGT", 10), text("PRICETOPAY", 10), text("FWSCALENO", 1), text("SWSCALENO", 1),
          text("DIRECTION", 1)}) {
        tickets.push_back(column);
    }
    tables.push_back(table(QStringLiteral("Tickets"), std::move(tickets)));

    tables.push_back(
        table(QStringLiteral("Trucks"),
              {text("REGO", 20), text("TARE", 10), text("CLIENTNAME", 40), text("ACCOUNT", 6),
               text("CAPACITY", 8), text("DRIVER", 20), text("Goods", 100)}));

    // Hotkeys ends up with 41 columns: SET1 to SET20, then SET1COLOR to SET20COLOR, then KEYNO.
    std::vector<ColumnDefinition> hotkeys = numbered(QStringLiteral("SET"), {}, 20, 30);
    for (ColumnDefinition& colour :
         numbered(QStringLiteral("SET"), QStringLiteral("COLOR"), 20, 15)) {
        hotkeys.push_back(std::move(colour));
    }
    hotkeys.push_back(text("KEYNO", 2));
    tables.push_back(table(QStringLiteral("Hotkeys"), std::move(hotkeys)));

    std::vector<ColumnDefinition> items{text("Name", 30)};
    // Items columns alternate "Price n Desc" and "Price n Price" for n from 1 to 5. These names
    // contain spaces and only work because every statement quotes them.
    for (int i = 1; i <= 5; ++i) {
        items.push_back(text(QStringLiteral("Price %1 Desc").arg(i), 30));
        items.push_back(text(QStringLiteral("Price %1 Price").arg(i), 6));
    }
    tables.push_back(table(QStringLiteral("Items"), std::move(items)));

    tables.push_back(table(QStringLiteral("Itemtransactions"),
                           {text("Date", 10), text("Time", 8), text("Item", 30), text("Price", 10),
                            text("Tax", 10), text("Paytype", 20), text("Pricetype", 30),
                            text("Receiptno", 15)}));
    return tables;
}

// The index name joins table and columns: Tickets with REGO and STATUS becomes
// Tickets_REGO_STATUS_idx.
IndexDefinition index(const QString& table, const QStringList& columns)
{
    return {table + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QStringLiteral("_idx"),
            table, columns};
}

std::vector<IndexDefinition> makeIndexes()
{
    const QString tickets = QStringLiteral("Tickets");
    return {
        index(tickets, {QStringLiteral("TICKETNO")}),
        index(tickets, {QStringLiteral("DATE")}),
        index(tickets, {QStringLiteral("REGO"), QStringLiteral("STATUS")}),
        index(tickets, {QStringLiteral("CLIENTNAME"), QStringLiteral("DATE")}),
        index(tickets, {QStringLiteral("GOODS"), QStringLiteral("DATE")}),
        index(tickets, {QStringLiteral("STATUS")}),
        index(QStringLiteral("Trucks"), {QStringLiteral("REGO")}),
        index(QStringLiteral("Clients"), {QStringLiteral("NAME")}),
        index(QStringLiteral("Products"), {QStringLiteral("NAME")}),
        index(QStringLiteral("Items"), {QStringLiteral("Name")}),
        index(QStringLiteral("Itemtransactions"), {QStringLiteral("Date")}),
        // Finding the next free receipt number reads the used ones.
        index(QStringLiteral("Itemtransactions"), {QStringLiteral("Receiptno")}),
    };
}

// Returns the first column of every row as text in result order, read through a throwaway SqlQuery
// on the database's connection; a NULL value becomes a null QString.
QStringList singleColumn(Database& database, const QString& statement,
                         const QVariantList& values = {})
{
    SqlQuery query(database.connectionName(), QStringLiteral("schemaQuery"));
    query.setSql(statement, values);
    query.open();
    QStringList names;
    for (query.first(); !query.eof(); query.next()) {
        names.append(query.text(query.fieldName(0)));
    }
    return names;
}

} // namespace

namespace {

// The catalogue's indexes that the database lacks on tables that exist, in
// catalogue order. With onlyTables, just the indexes of those tables.
std::vector<IndexDefinition> missingIndexes(Database& database,
                                            const std::optional<QStringList>& onlyTables)
{
    const QStringList indexes = ExistingIndexes(database);
    const QStringList tables = ExistingTables(database);
    std::vector<IndexDefinition> missing;
    for (const IndexDefinition& index : SchemaIndexes()) {
        // Names are compared exactly, so the catalogue's spelling must match what pg_catalog
        // reports.
        if (indexes.contains(index.name) || !tables.contains(index.table) ||
            (onlyTables && !onlyTables->contains(index.table))) {
            continue;
        }
        // A table left by an older version may lack a column; it keeps working unindexed.
        const QStringList columns = ExistingColumns(database, index.table);
        if (std::all_of(index.columns.begin(), index.columns.end(),
                        [&](const QString& column) { return columns.contains(column); })) {
            missing.push_back(index);
        }
    }
    return missing;
}

// The index's position in SchemaIndexes; a name not in the catalogue ranks after every catalogue
// entry.
int catalogueRank(const QString& indexName)
{
    const std::vector<IndexDefinition>& all = SchemaIndexes();
    const auto found = std::find_if(all.begin(), all.end(), [&](const IndexDefinition& index) {
        return index.name == indexName;
    });
    return static_cast<int>(found - all.begin());
}

} // namespace

const std::vector<TableDefinition>& SchemaTables()
{
    // Built on the first call only, and shared by every later caller.
    static const std::vector<TableDefinition> tables = makeTables();
    return tables;
}

const std::vector<IndexDefinition>& SchemaIndexes()
{
    static const std::vector<IndexDefinition> indexes = makeIndexes();
    return indexes;
}

// For Products this gives CREATE TABLE "Products"("NAME" character varying(30),...,serial serial
// NOT NULL,CONSTRAINT "Products_KEY" PRIMARY KEY (serial)). Every table thus ends with the serial
// column that SqlQuery needs in order to write rows back.
QString CreateTableStatement(const TableDefinition& table)
{
    QString statement =
        QStringLiteral("CREATE TABLE ") + QuoteIdentifier(table.name) + QLatin1Char('(');
    for (const ColumnDefinition& column : table.columns) {
        statement +=
            QuoteIdentifier(column.name) + QLatin1Char(' ') + column.type + QLatin1Char(',');
    }
    // The first serial is the column name and the second its type; the name stays unquoted and
    // lower case, matching the "serial" that SqlQuery looks up.
    statement += QStringLiteral("serial serial NOT NULL,CONSTRAINT %1 PRIMARY KEY (serial))")
                     .arg(QuoteIdentifier(table.keyConstraint));
    return statement;
}

QString OwnerStatement(const TableDefinition& table)
{
    return QStringLiteral("ALTER TABLE %1 OWNER TO %2;")
        .arg(QuoteIdentifier(table.name), QuoteIdentifier(TableOwnerRole));
}

bool MayGiveOwnershipTo(Database& database, const QString& role)
{
    SqlQuery query(database.connectionName(), QStringLiteral("ownerProbe"));
    query.setSql(QStringLiteral("SELECT pg_catalog.pg_has_role(oid, 'MEMBER') AS may "
                                "FROM pg_catalog.pg_roles WHERE rolname = ?"),
                 {role});
    query.open();
    // When no role has that name the query returns no row and the answer is false; otherwise
    // pg_has_role with MEMBER decides.
    return !query.isEmpty() && query.value(QStringLiteral("may")).toBool();
}

// With concurrently true, Tickets_DATE_idx gives CREATE INDEX CONCURRENTLY "Tickets_DATE_idx" ON
// "Tickets" ("DATE").
QString CreateIndexStatement(const IndexDefinition& index, bool concurrently)
{
    QStringList columns;
    for (const QString& column : index.columns) {
        columns.append(QuoteIdentifier(column));
    }
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(concurrently ? QStringLiteral("CONCURRENTLY ") : QString(),
             QuoteIdentifier(index.name), QuoteIdentifier(index.table),
             columns.join(QLatin1Char(',')));
}

QStringList ExistingTables(Database& database)
{
    return singleColumn(database, QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables "
                                                 "WHERE schemaname = current_schema() ORDER BY 1"));
}

QStringList ExistingIndexes(Database& database)
{
    return singleColumn(database, QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes "
                                                 "WHERE schemaname = current_schema() ORDER BY 1"));
}

QStringList ExistingColumns(Database& database, const QString& table)
{
    return singleColumn(database,
                        QStringLiteral("SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = ? "
                                       "ORDER BY ordinal_position"),
                        {table});
}

SchemaChanges CreateMissingSchema(Database& database)
{
    // The table list is read before the transaction. It decides which tables to skip, and it also
    // decides whether the audit table counts as newly created.
    const QStringList tables = ExistingTables(database);
    // A role that owns only its database keeps the tables it creates.
    const bool giveAway = MayGiveOwnershipTo(database, TableOwnerRole);
    SchemaChanges changes;
    // Everything in this lambda goes through database.inTransaction, including the four extra
    // creators.
    database.inTransaction([&] {
        for (const TableDefinition& table : SchemaTables()) {
            if (tables.contains(table.name)) {
                continue;
            }
            database.execute(CreateTableStatement(table));
            if (giveAway) {
                database.execute(OwnerStatement(table));
            }
            changes.tablesCreated.append(table.name);
            if (table.name == QLatin1String("Hotkeys")) {
                // The rows carry KEYNO "01" to "27", left-padded with zeros to two characters.
                for (int n = 1; n <= 27; ++n) {
                    database.execute(
                        QStringLiteral("INSERT INTO \"Hotkeys\" (\"KEYNO\") VALUES(?)"),
                        {PadLeft(QString::number(n), QLatin1Char('0'), 2)});
                }
                changes.hotkeyRowsAdded = true;
            }
        }
        // The new tables are empty: their indexes cost nothing and belong to them.
        for (const IndexDefinition& index : missingIndexes(database, changes.tablesCreated)) {
            database.execute(CreateIndexStatement(index));
            changes.indexesCreated.append(index.name);
        }
        // The audit table is listed only when it was absent before; the other creators' tables are
        // listed whenever their creator returns true.
        if (CreateMissingAuditTrail(database) && !tables.contains(AuditTable)) {
            changes.tablesCreated.append(AuditTable);
        }
        if (CreateMissingOperatorsTable(database)) {
            changes.tablesCreated.append(OperatorsTable);
        }
        if (CreateMissingCrossingTables(database)) {
            changes.tablesCreated << CrossingsTable << CrossingTicketsTable;
        }
        if (CreateMissingPictureTable(database)) {
            changes.tablesCreated.append(PicturesTable);
        }
    });
    // Tables that were already there get theirs the careful way.
    const SchemaChanges added = CreateMissingIndexes(database);
    changes.indexesCreated += added.indexesCreated;
    // Assigned rather than appended: nothing above adds to indexesFailed.
    changes.indexesFailed = added.indexesFailed;
    // The indexes of new tables and those added afterwards are sorted into one list in catalogue
    // order.
    std::sort(
        changes.indexesCreated.begin(), changes.indexesCreated.end(),
        [](const QString& a, const QString& b) { return catalogueRank(a) < catalogueRank(b); });
    return changes;
}

SchemaChanges CreateMissingIndexes(Database& database)
{
    // Each index on its own, concurrently, outside any transaction: other
    // workstations go on writing tickets while it is built. A role that does
    // not own the tables cannot add them; that is reported and the start goes on.
    SchemaChanges changes;
    const std::vector<IndexDefinition> missing = missingIndexes(database, std::nullopt);
    if (missing.empty()) {
        return changes;
    }
    // A concurrent build waits for the transactions of other workstations; one
    // left open must not hold this start for good.
    const auto quietly = [&database](const QString& statement) {
        try {
            database.execute(statement);
        } catch (const DbError&) {
        }
    };
    // Set for the session and reset at the end, so later statements on this connection wait
    // without a limit again.
    quietly(QStringLiteral("SET lock_timeout = '10s'"));
    for (const IndexDefinition& index : missing) {
        try {
            database.execute(CreateIndexStatement(index, true));
            changes.indexesCreated.append(index.name);
        } catch (const DbError& error) {
            const QString reason = ExceptionText(error);
            changes.indexesFailed.push_back({index, reason});
            // A build stopped half way leaves an invalid index behind; it would
            // only slow writes down and hide the gap from the next start. One
            // that exists is another workstation's, built at the same moment.
            if (!reason.contains(QLatin1String("already exists"))) {
                quietly(QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS ") +
                        QuoteIdentifier(index.name));
            }
        }
    }
    quietly(QStringLiteral("RESET lock_timeout"));
    return changes;
}

QString IndexFailureReport(const SchemaChanges& changes)
{
    if (changes.indexesFailed.empty()) {
        return {};
    }
    QStringList reasons;
    QStringList statements;
    // Each distinct reason is kept once, in first-seen order, and every failed index gets its
    // concurrent statement ending in a semicolon.
    for (const SchemaChanges::FailedIndex& failed : changes.indexesFailed) {
        if (!reasons.contains(failed.reason)) {
            reasons.append(failed.reason);
        }
        statements.append(CreateIndexStatement(failed.index, true) + QLatin1Char(';'));
    }
    return QStringLiteral("Searches of large sites stay slow: these indexes could not be added "
                          "(%1).\nAn owner of the tables can add them with:\n")
               .arg(reasons.join(QStringLiteral("; "))) +
           statements.join(QLatin1Char('\n'));
}

SchemaChanges CreateSchema(Database& database)
{
    // On an empty database every table counts as missing, so this creates the whole schema.
    return CreateMissingSchema(database);
}

} // namespace kv
