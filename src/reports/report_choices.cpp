/*
 * Lists the names the client report can offer, from the Clients and Products tables, through one
 * shared query that returns each NAME inside a fixed range, sorted by name.
 */
#include "report_choices.h"

#include "db/quote_identifier.h"
#include "report_rows.h"

namespace kv {

namespace {

QStringList namesInRange(Database& db, const QString& table, const QString& high)
{
    const QString name = QuoteIdentifier(QStringLiteral("NAME"));
    // Duplicate names are not merged; rows with an equal NAME are ordered by serial.
    ReportRows rows(db,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %1 BETWEEN ? AND ? ORDER BY %1, serial")
                        .arg(name, QuoteIdentifier(table)),
                    {QString::fromLatin1(""), high});
    QStringList names;
    while (rows.next()) {
        names << rows.text(0);
    }
    return names;
}

} // namespace

QStringList ReportClientNames(Database& db)
{
    return namesInRange(db, QStringLiteral("Clients"), QStringLiteral("zzzzzzzzzzzzzz"));
}

QStringList ReportProductNames(Database& db)
{
    return namesInRange(db, QStringLiteral("Products"), QStringLiteral("zzzzzzzzzzzzzzzzzzzzz"));
}

} // namespace kv
