/*
 * Appends audit events by calling the database's kv_audit_append and sets the per-transaction
 * settings that function and the row triggers read. AuditJson builds the before and after text of
 * an event in the order its fields are given.
 */
#include "audit_recorder.h"

#include "database.h"
#include "db_error.h"
#include "sql_query.h"

namespace kv {

namespace {

QString jsonString(const QString& text)
{
    // QJsonObject sorts its keys; an event keeps the order it was given.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                quoted += c;
            }
        }
    }
    return quoted + QLatin1Char('"');
}

QString text(const QString& value)
{
    // A null QString becomes an empty one before it is bound.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QString AuditJson(const std::vector<std::pair<QString, QString>>& fields)
{
    // {{"A","1"},{"B","x"}} gives {"A": "1", "B": "x"}; every value is a JSON string, and repeated
    // names are kept.
    QStringList members;
    for (const auto& [name, value] : fields) {
        members.append(jsonString(name) + QStringLiteral(": ") + jsonString(value));
    }
    return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
}

AuditRecorder::AuditRecorder(Database& database) : m_database(database) {}

qint64 AuditRecorder::record(const AuditEntry& entry)
{
    SqlQuery query(m_database.connectionName(), QStringLiteral("auditRecorder"));
    query.setSql(QStringLiteral("SELECT \"kv_audit_append\"(?, ?, ?, ?, ?, ?)"),
                 {text(entry.kind), text(entry.number), text(entry.table), text(entry.before),
                  text(entry.after), text(entry.reason)});
    query.open();
    query.first();
    // The function returns the new event's serial, so a missing row means the event was not
    // recorded.
    if (query.eof()) {
        throw DbError(QStringLiteral("The audit event was not recorded"));
    }
    const qint64 number = query.valueAt(query.recNo(), 0).toLongLong();
    query.close();
    return number;
}

void AuditRecorder::actFor(const QString& operatorName, const QString& reason)
{
    // With true as the third argument, set_config lasts only to the end of the transaction;
    // kv_audit_append prefers kelvamoran.acting over the signed-in operator and uses
    // kelvamoran.reason when an event brings no reason of its own.
    m_database.execute(QStringLiteral("SELECT set_config('kelvamoran.acting', ?, true), "
                                      "set_config('kelvamoran.reason', ?, true)"),
                       {text(operatorName), text(reason)});
}

} // namespace kv
