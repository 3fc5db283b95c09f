#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class SqlQuery;

// Selects the rows of table whose column lies between low and high (text
// comparison) into query and opens it. order: "" by column, "NIL" none, "D"
// descending, "A" ascending, "DISTINCT" (with no columns) the distinct values
// of column, else up to three comma-separated column names, a second name "D"
// meaning descending. columns: "" for every column, else comma-separated names
// (at most 499; serial is added). A high of three or more z's (other than low)
// means every row: no upper bound is applied.
void BuildRangeQuery(SqlQuery& query, const QString& table, const QString& column,
                     const QString& low, const QString& high, const QString& order,
                     const QString& columns);

// Selects the rows whose keyColumn equals keyValue and whose rangeColumn lies
// between low and high (a run of z's: no upper bound), ordered by order (split
// at its first comma) or keyColumn.
void BuildKeyRangeQuery(SqlQuery& query, const QString& table, const QString& keyColumn,
                        const QString& keyValue, const QString& rangeColumn, const QString& low,
                        const QString& high, const QString& order);

// The distinct non-empty values of column in the server's sort order, read
// through query; with a filter column only rows whose filter column is LIKE
// filterPattern count.
QStringList ComboValuesFromQuery(SqlQuery& query, const QString& table, const QString& column,
                                 const QString& filterColumn, const QString& filterPattern);

// The value that the last row of BuildRangeQuery(query, table, column, low,
// high, "", "") would hold in column, read as a single row; empty when no row
// lies in the range. For "the highest ticket number" on large tables.
QString HighestInRange(SqlQuery& query, const QString& table, const QString& column,
                       const QString& low, const QString& high);

} // namespace kv
