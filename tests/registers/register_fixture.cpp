/*
 * Gives the register tests two table helpers. seed inserts one row through the fixture's own
 * connection, with every value bound as a parameter. stored reads a table back on a second
 * connection and renders each row as text, so a test can compare a whole table with one list of
 * strings.
 */
#include "register_fixture.h"

#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

namespace kvtest {

void RegisterFixture::seed(const QString& table, const QStringList& columns,
                           const QVariantList& values)
{
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        // The quoted identifiers keep mixed-case names such as "Goods" exactly as given.
        names.append(kv::QuoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    // There is one "?" per column, so values must match columns in both count and order; the
    // values are bound, never pasted into the SQL text.
    db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(kv::QuoteIdentifier(table), names.join(QLatin1Char(',')),
                          marks.join(QLatin1Char(','))),
                 values);
}

QStringList RegisterFixture::stored(const QString& table, const QStringList& columns)
{
    auto other = openSecondConnection();
    QStringList names;
    for (const QString& column : columns) {
        names.append(kv::QuoteIdentifier(column));
    }
    kv::SqlQuery query(other->connectionName(), QStringLiteral("check"));
    // Ordering by serial returns the rows in the order they were added, which is the order the
    // tests' expected lists follow.
    query.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY serial")
                     .arg(names.join(QLatin1Char(',')), kv::QuoteIdentifier(table)));
    query.open();
    QStringList rows;
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList fields;
        for (int field = 0; field < query.fieldCount(); ++field) {
            const QVariant value = query.valueAt(row, field);
            // NULL becomes "<null>", so a missing value is told apart from an empty string.
            fields.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

} // namespace kvtest
