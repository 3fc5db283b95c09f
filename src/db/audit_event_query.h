#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace kv {

class Database;

// Which events to read. Days are whole days of the server's time zone, both
// ends included; an empty text matches every value of its column.
struct AuditEventFilter
{
    QDate from;
    QDate to;
    QString kind;
    QString operatorName;
    QString number; // ticket or receipt number, exact
};

// One stored event as the audit window and its export show it.
struct AuditEventRow
{
    qint64 serial = 0;
    QString time; // "yyyy-MM-dd hh:mm:ss", server's time zone
    QString workstation;
    QString osUser;
    QString operatorName;
    QString kind;
    QString number;
    QString table;
    QString reason;
    QString before; // JSON, empty when none
    QString after;  // JSON, empty when none
    QString at;     // the stored time exactly, where the next page begins
};

// Reads the audit trail newest first, a page at a time: each page starts
// after the last row of the one before, so a page of a log with millions of
// events costs what the first one does. Every value is bound. Throws DbError.
class AuditEventQuery final
{
public:
    explicit AuditEventQuery(Database& database);

    // Up to limit events of the filter that come after `after` (from the top
    // when none), newest first.
    std::vector<AuditEventRow> page(const AuditEventFilter& filter, int limit,
                                    const AuditEventRow* after = nullptr) const;

    // The kinds, and the names of signed-in operators, that occur in the
    // trail, in alphabetical order.
    QStringList kinds() const;
    QStringList operators() const;

private:
    QStringList distinctValues(const QString& column, const QString& queryName) const;

    Database& m_database;
};

} // namespace kv
