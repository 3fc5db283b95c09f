/*
 * Builds SELECT statements from table, column and range arguments, quoting every identifier and
 * binding every value. openWith runs each one on the caller's SqlQuery. BuildRangeQuery and
 * BuildKeyRangeQuery share rangeCondition, which drops the upper bound for a whole-list range, and
 * both hide the serial column after opening. ComboValuesFromQuery removes repeated values on the
 * client. HighestInRange asks the server for a single row.
 */
#include "query_builders.h"

#include "core/text_helpers.h"
#include "db_error.h"
#include "quote_identifier.h"
#include "sql_query.h"

#include <algorithm>

namespace kv {

namespace {

// The key column that an explicit column list always ends with and that both builders hide.
const QString Serial = QStringLiteral("serial");
// The number of field positions read from columns. The last one must come back empty to end the
// list, so at most 499 names fit.
constexpr int MaxColumnFields = 500;

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names) {
        quoted.append(QuoteIdentifier(name));
    }
    return quoted.join(QLatin1Char(','));
}

// The whole-list fills ask for keys from "" up to a run of z's. Under any
// collation other than byte order, and even under it for keys starting with a
// letter beyond ASCII, that cut leaves rows out; such a range means every row.
bool meansEveryRow(const QString& low, const QString& high)
{
    // ("", "zzz") means every row. ("", "zz") does not, since it is too short. ("zzz", "zzz") does
    // not, since it is an exact match. ("a", "zzzz") does, leaving only column >= 'a'. Capital Z's
    // never count.
    constexpr int ShortestRun = 3;
    if (high.size() < ShortestRun || low == high) {
        return false;
    }
    return std::all_of(high.begin(), high.end(), [](QChar c) { return c == QLatin1Char('z'); });
}

// "(column >= ?)" and, unless the range means every row, "AND (column <= ?)".
QString rangeCondition(const QString& quotedColumn, const QString& low, const QString& high,
                       QVariantList& values)
{
    // low is bound first, so the values keep the same order as the placeholders.
    values.append(low);
    if (meansEveryRow(low, high)) {
        return QStringLiteral("(%1 >= ?)").arg(quotedColumn);
    }
    values.append(high);
    return QStringLiteral("(%1 >= ?) AND (%1 <= ?)").arg(quotedColumn);
}

void openWith(SqlQuery& query, const QString& table, const QString& statement,
              const QVariantList& values)
{
    // The query is reused: it is closed and its statement text cleared before the new text goes
    // in.
    query.close();
    query.clearSql();
    query.addSql(statement);
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    query.setTableName(table);
    query.open();
}

} // namespace

void BuildRangeQuery(SqlQuery& query, const QString& table, const QString& column,
                     const QString& low, const QString& high, const QString& order,
                     const QString& columns)
{
    QString orderText = order;
    QString list;
    if (columns.isEmpty()) {
        list = QStringLiteral("*");
        // With no columns, "DISTINCT" selects only column's distinct values. Clearing the order
        // then leaves them ordered by column.
        if (orderText == QLatin1String("DISTINCT")) {
            list = QStringLiteral("DISTINCT ") + QuoteIdentifier(column) + QLatin1Char(' ');
            orderText.clear();
        }
    } else {
        bool ended = false;
        // Columns "A,B" give the quoted names A, B and serial.
        for (int i = 1; i <= MaxColumnFields; ++i) {
            const QString field = ExtractField(columns, i, QLatin1Char(','));
            if (field.isEmpty()) {
                list += QuoteIdentifier(Serial);
                ended = true;
                break;
            }
            list += QuoteIdentifier(field) + QLatin1Char(',');
        }
        if (!ended) {
            query.close();
            // Only 499 names fit before the key column; a longer list is refused
            // here rather than sent with a dangling comma.
            throw DbError(QStringLiteral("%1: more than %2 columns requested")
                              .arg(query.objectName())
                              .arg(MaxColumnFields - 1));
        }
    }

    // Up to three order names; a second name "D" asks for descending order.
    const QString o1 = ExtractField(orderText, 1, QLatin1Char(','));
    const QString o2 = ExtractField(orderText, 2, QLatin1Char(','));
    const QString o3 = ExtractField(orderText, 3, QLatin1Char(','));
    // The first name is kept even when empty.
    QStringList orderNames{o1};
    if (!o2.isEmpty() && o2 != QLatin1String("D")) {
        orderNames.append(o2);
    }
    if (!o3.isEmpty()) {
        orderNames.append(o3);
    }
    const QString rebuilt = orderNames.join(QLatin1Char(','));

    const QString quotedColumn = QuoteIdentifier(column);
    QVariantList values;
    QString statement =
        QStringLiteral("SELECT %1 from %2 WHERE %3")
            .arg(list, QuoteIdentifier(table), rangeCondition(quotedColumn, low, high, values));
    // "WEIGHT,D" gives ORDER BY WEIGHT DESC, and "DATE,TIME" gives ORDER BY DATE,TIME. "X,D,Y"
    // gives ORDER BY X,Y DESC, where DESC applies only to Y. "A" or "D" alone always means a
    // direction on column, never a column of that name.
    if (rebuilt == QLatin1String("NIL")) {
        // no ordering
    } else if (rebuilt == QLatin1String("D")) {
        statement += QStringLiteral(" ORDER BY %1 DESC").arg(quotedColumn);
    } else if (rebuilt == QLatin1String("A")) {
        statement += QStringLiteral(" ORDER BY %1 ASC").arg(quotedColumn);
    } else if (!rebuilt.isEmpty() && o2 != QLatin1String("D")) {
        statement += QStringLiteral(" ORDER BY ") + quotedList(orderNames);
    } else if (!rebuilt.isEmpty()) {
        statement += QStringLiteral(" ORDER BY %1 DESC").arg(quotedList(orderNames));
    } else {
        statement += QStringLiteral(" ORDER BY ") + quotedColumn;
    }

    // serial is hidden only after opening, because the field exists only in an open query.
    openWith(query, table, statement, values);
    query.setFieldVisible(Serial, false);
}

void BuildKeyRangeQuery(SqlQuery& query, const QString& table, const QString& keyColumn,
                        const QString& keyValue, const QString& rangeColumn, const QString& low,
                        const QString& high, const QString& order)
{
    // Only the first comma separates names: "DATE,TIME" orders by both, while
    // in "A,B,C" the second name is "B,C", which no table has.
    QStringList orderNames;
    if (!order.isEmpty()) {
        const qsizetype comma = order.indexOf(QLatin1Char(','));
        if (comma < 0) {
            orderNames.append(order);
        } else {
            orderNames.append(order.left(comma));
            orderNames.append(order.mid(comma + 1));
        }
    }
    // keyValue is bound before the range values, matching the placeholder order.
    QVariantList values{keyValue};
    const QString range = rangeCondition(QuoteIdentifier(rangeColumn), low, high, values);
    const QString statement =
        QStringLiteral("SELECT * from %1 WHERE ((%2 = ?) AND (%3)) ORDER BY %4")
            .arg(QuoteIdentifier(table), QuoteIdentifier(keyColumn), range,
                 orderNames.isEmpty() ? QuoteIdentifier(keyColumn) : quotedList(orderNames));
    openWith(query, table, statement, values);
    // Checked after opening, because SELECT * yields serial only when the table has it. The query
    // is left open when this throws.
    if (!query.hasField(Serial)) {
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(query.objectName(), Serial));
    }
    query.setFieldVisible(Serial, false);
}

QStringList ComboValuesFromQuery(SqlQuery& query, const QString& table, const QString& column,
                                 const QString& filterColumn, const QString& filterPattern)
{
    QString statement = QStringLiteral("SELECT * from ") + QuoteIdentifier(table);
    QVariantList values;
    if (!filterColumn.isEmpty()) {
        // filterPattern goes to LIKE unchanged, so any % or _ in it acts as a wildcard.
        statement += QStringLiteral(" WHERE %1 LIKE ?").arg(QuoteIdentifier(filterColumn));
        values.append(filterPattern);
    }
    statement += QStringLiteral(" ORDER BY ") + QuoteIdentifier(column);
    openWith(query, table, statement, values);

    // An empty value clears the remembered one, so each distinct non-empty
    // value is listed once in sort order.
    QStringList items;
    // Repeats are caught only when adjacent, so this relies on ORDER BY column putting equal
    // values together: "A","A","B" gives A and B.
    QString remembered;
    for (query.first(); !query.eof(); query.next()) {
        const QString value = query.text(column);
        if (value.isEmpty()) {
            remembered.clear();
        } else if (value != remembered) {
            items.append(value);
            remembered = value;
        }
    }
    return items;
}

QString HighestInRange(SqlQuery& query, const QString& table, const QString& column,
                       const QString& low, const QString& high)
{
    const QString quotedColumn = QuoteIdentifier(column);
    // DESC with LIMIT 1 makes the server send one row instead of the whole range.
    const QString statement =
        QStringLiteral("SELECT %1 from %2 WHERE (%1 >= ?) AND (%1 <= ?) ORDER BY %1 DESC LIMIT 1")
            .arg(quotedColumn, QuoteIdentifier(table));
    openWith(query, table, statement, {low, high});
    // An empty range gives an empty string. The query is then closed, so it is free for its next
    // use.
    const QString highest = query.isEmpty() ? QString() : query.text(column);
    query.close();
    return highest;
}

} // namespace kv
