#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace kv {

class Database;

// One event the program writes itself; row changes of the audited tables are
// written by the database with the program's identity.
struct AuditEntry
{
    QString kind;   // one of AuditKind
    QString number; // the ticket or receipt number, if any
    QString table;
    QString before; // JSON of the row before, empty when none
    QString after;  // JSON of the row after, empty when none
    QString reason;
};

// Pairs of name and value as one JSON object, in the order given.
QString AuditJson(const std::vector<std::pair<QString, QString>>& fields);

// Appends events to the audit chain on the program's connection, inside the
// transaction the caller has open, so the event and its change are committed
// together or not at all. Throws DbError.
class AuditRecorder final
{
public:
    explicit AuditRecorder(Database& database);

    // The event's number.
    qint64 record(const AuditEntry& entry);
    // For the rest of the open transaction, events and row changes name this
    // operator (one who signed in for this action only) and this reason.
    void actFor(const QString& operatorName, const QString& reason = {});

private:
    Database& m_database;
};

} // namespace kv
