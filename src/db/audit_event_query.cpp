#include "audit_event_query.h"

#include "audit_schema.h"
#include "database.h"
#include "quote_identifier.h"
#include "sql_query.h"

namespace kv {

namespace {

QString dayText(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

AuditEventQuery::AuditEventQuery(Database& database) : m_database(database) {}

std::vector<AuditEventRow> AuditEventQuery::page(const AuditEventFilter& filter, int limit,
                                                 const AuditEventRow* after) const
{
    // Whole days of the session's time zone: from the first day's midnight
    // to the midnight after the last day. The times as text have names of
    // their own, so that the order is the stored time's and its index serves.
    QString statement =
        QStringLiteral("SELECT serial, \"AT\"::text AS stamp, to_char(\"AT\", 'YYYY-MM-DD "
                       "HH24:MI:SS') AS shown, "
                       "\"WORKSTATION\", \"OSUSER\", \"OPERATOR\", \"KIND\", \"NUMBER\", "
                       "\"TABLENAME\", \"REASON\", \"BEFORE\", \"AFTER\" FROM %1 WHERE \"AT\" >= "
                       "?::date AND \"AT\" < ?::date + 1")
            .arg(QuoteIdentifier(AuditTable));
    QVariantList values{dayText(filter.from), dayText(filter.to)};
    const std::pair<const char*, const QString*> exact[] = {
        {"KIND", &filter.kind}, {"OPERATOR", &filter.operatorName}, {"NUMBER", &filter.number}};
    for (const auto& [column, value] : exact) {
        if (!value->isEmpty()) {
            statement += QStringLiteral(" AND %1 = ?").arg(QuoteIdentifier(QLatin1String(column)));
            values << *value;
        }
    }
    if (after != nullptr) {
        // Spelt so that the time's index bounds the scan.
        statement += QStringLiteral(" AND \"AT\" <= ?::timestamptz AND (\"AT\" < ?::timestamptz "
                                    "OR serial < ?)");
        values << after->at << after->at << after->serial;
    }
    statement += QStringLiteral(" ORDER BY \"AT\" DESC, serial DESC LIMIT ?");
    values << qMax(limit, 0);

    SqlQuery query(m_database.connectionName(), QStringLiteral("auditEventPage"));
    query.setSql(statement, values);
    query.open();
    std::vector<AuditEventRow> rows;
    rows.reserve(static_cast<std::size_t>(query.recordCount()));
    for (int row = 0; row < query.recordCount(); ++row) {
        const auto text = [&](int field) { return query.valueAt(row, field).toString(); };
        AuditEventRow event;
        event.serial = query.valueAt(row, 0).toLongLong();
        event.at = text(1);
        event.time = text(2);
        event.workstation = text(3);
        event.osUser = text(4);
        event.operatorName = text(5);
        event.kind = text(6);
        event.number = text(7);
        event.table = text(8);
        event.reason = text(9);
        event.before = text(10);
        event.after = text(11);
        rows.push_back(std::move(event));
    }
    query.close();
    return rows;
}

QStringList AuditEventQuery::kinds() const
{
    return distinctValues(QStringLiteral("KIND"), QStringLiteral("auditKinds"));
}

QStringList AuditEventQuery::operators() const
{
    return distinctValues(QStringLiteral("OPERATOR"), QStringLiteral("auditOperators"));
}

QStringList AuditEventQuery::distinctValues(const QString& column, const QString& queryName) const
{
    // Hops from one value to the next through the column's index, so a few
    // dozen values of millions of events cost a few dozen index probes.
    const QString table = QuoteIdentifier(AuditTable);
    const QString name = QuoteIdentifier(column);
    SqlQuery query(m_database.connectionName(), queryName);
    query.setSql(QStringLiteral("WITH RECURSIVE v(value) AS ((SELECT %2 FROM %1 WHERE %2 > '' "
                                "ORDER BY %2 LIMIT 1) UNION ALL SELECT (SELECT %2 FROM %1 WHERE "
                                "%2 > v.value ORDER BY %2 LIMIT 1) FROM v WHERE v.value IS NOT "
                                "NULL) SELECT value FROM v WHERE value IS NOT NULL")
                     .arg(table, name));
    query.open();
    QStringList values;
    for (int row = 0; row < query.recordCount(); ++row) {
        values << query.valueAt(row, 0).toString();
    }
    query.close();
    return values;
}

} // namespace kv
