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
QString CreateIndexStatement(const IndexDefinition& index);

// Tables and indexes of the connected database's current schema.
QStringList ExistingTables(Database& database);
QStringList ExistingIndexes(Database& database);
// Column names of one table, in their order.
QStringList ExistingColumns(Database& database, const QString& table);

struct SchemaChanges
{
    QStringList tablesCreated;
    QStringList indexesCreated;
    bool hotkeyRowsAdded = false;
};

// Creates, in one transaction, the tables of SchemaTables() that the database
// lacks (each followed by its owner statement), the 27 hotkey rows when
// Hotkeys is among them, and the missing indexes of tables that exist.
SchemaChanges CreateMissingSchema(Database& database);

// Only the missing indexes of tables that exist, in one transaction.
SchemaChanges CreateMissingIndexes(Database& database);

// The whole schema on an empty database.
SchemaChanges CreateSchema(Database& database);

} // namespace kv
