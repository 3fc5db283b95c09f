#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

class Database;

struct ColumnDefinition
{
    QString name;
    QString type; // as the server spells it: "character varying(40)", "numeric(10)"
};

struct TableDefinition
{
    QString name;
    std::vector<ColumnDefinition> columns; // without the trailing serial key
    QString keyConstraint;                 // primary key on serial
};

struct IndexDefinition
{
    QString name;
    QString table;
    QStringList columns;
};

// The eight tables in the order they are created.
const std::vector<TableDefinition>& SchemaTables();
// Indexes on the columns the program searches; they change no result.
const std::vector<IndexDefinition>& SchemaIndexes();

QString CreateTableStatement(const TableDefinition& table);
QString OwnerStatement(const TableDefinition& table);
// The role the program's tables and database are given to when the connected
// role may do so.
inline const QString TableOwnerRole = QStringLiteral("postgres");
// Whether the connected role may give what it owns to role: a superuser or a
// member of it. False when no such role exists.
bool MayGiveOwnershipTo(Database& database, const QString& role);
// Concurrently: built without blocking writers, outside any transaction.
QString CreateIndexStatement(const IndexDefinition& index, bool concurrently = false);

// Tables and indexes of the connected database's current schema.
QStringList ExistingTables(Database& database);
QStringList ExistingIndexes(Database& database);
// Column names of one table, in their order.
QStringList ExistingColumns(Database& database, const QString& table);

struct SchemaChanges
{
    struct FailedIndex
    {
        IndexDefinition index;
        QString reason; // the server's text
    };
    QStringList tablesCreated;
    QStringList indexesCreated; // in catalogue order
    std::vector<FailedIndex> indexesFailed;
    bool hotkeyRowsAdded = false;
};

// Creates, in one transaction, the tables of SchemaTables() that the database
// lacks (each followed by its owner statement and its indexes) and the 27
// hotkey rows when Hotkeys is among them; then, as CreateMissingIndexes does,
// the missing indexes of the tables that were already there.
SchemaChanges CreateMissingSchema(Database& database);

// The missing indexes of tables that exist, each built concurrently on its
// own. Best effort: an index the server refuses (a role that does not own the
// table) is listed in indexesFailed and the others are still tried.
SchemaChanges CreateMissingIndexes(Database& database);

// For the log: which indexes failed, why, and the statements an owner of the
// tables can run to add them; empty when none failed.
QString IndexFailureReport(const SchemaChanges& changes);

// The whole schema on an empty database.
SchemaChanges CreateSchema(Database& database);

} // namespace kv
