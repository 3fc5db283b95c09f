/*
 * Turns audit events into CSV bytes. record joins the escaped fields with commas and ends the line
 * with CR LF, and field does the escaping for each value. The header and each record list the same
 * eleven columns in the same order, so a column added to one must be added to the other in the
 * same place.
 */
#include "audit_csv.h"

#include "db/audit_event_query.h"

#include <QStringList>

namespace kv {

namespace {

QByteArray field(const QString& text)
{
    // The apostrophe goes on before the quoting test, so a value like =1,2 becomes '=1,2 and is
    // then quoted whole as "'=1,2".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    QByteArray bytes =
        (!text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text)
            .toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        // Inner quotes are doubled before wrapping, so a"b is written as "a""b".
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

QByteArray record(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += field(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

QByteArray AuditCsvHeader()
{
    return record({QStringLiteral("Event"), QStringLiteral("Time"), QStringLiteral("Workstation"),
                   QStringLiteral("OS user"), QStringLiteral("Operator"), QStringLiteral("Kind"),
                   QStringLiteral("Number"), QStringLiteral("Table"), QStringLiteral("Reason"),
                   QStringLiteral("Before"), QStringLiteral("After")});
}

QByteArray AuditCsvRecord(const AuditEventRow& event)
{
    return record({QString::number(event.serial), event.time, event.workstation, event.osUser,
                   event.operatorName, event.kind, event.number, event.table, event.reason,
                   event.before, event.after});
}

} // namespace kv
