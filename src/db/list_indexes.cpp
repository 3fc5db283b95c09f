/*
 * Derives the SQL fragments for the ticket list's searches and sorts, and for the indexes that
 * serve them, from the program's own definition of the Tickets table. TicketListIndexes builds its
 * index expressions from SearchTerm and SortTerms, the same fragments the queries use, so the two
 * stay in step. CreateListIndexStatement puts the name and definition of each index into one
 * statement.
 */
#include "list_indexes.h"

#include "quote_identifier.h"
#include "schema.h"

namespace kv {

// For columns A and B this gives "(coalesce(A::text, '') || chr(1) || coalesce(B::text, ''))",
// with A and B quoted.
QString SearchExpression(const std::vector<ListColumn>& columns)
{
    QStringList parts;
    for (const ListColumn& column : columns) {
        parts.append(QStringLiteral("coalesce(%1::text, '')").arg(QuoteIdentifier(column.name)));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" || chr(1) || ")) + QLatin1Char(')');
}

// This expression must match the one in the trigram index exactly; otherwise the planner cannot
// use the index.
QString SearchTerm(const ListColumn& column)
{
    const QString name = QuoteIdentifier(column.name);
    return column.isText ? name : QStringLiteral("(%1::text)").arg(name);
}

QString SearchCondition(const std::vector<ListColumn>& columns)
{
    QStringList parts;
    for (const ListColumn& column : columns) {
        parts.append(SearchTerm(column) + QStringLiteral(" ILIKE ?"));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A text column yields three keys (lower, the column, serial); any other yields two.
QStringList SortTerms(const ListColumn& column, bool ascending)
{
    const QString direction = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString name = QuoteIdentifier(column.name);
    QStringList terms;
    // Operators expect "abc" next to "ABC", not after "Z".
    if (column.isText) {
        terms.append(QStringLiteral("lower(%1)").arg(name) + direction);
    }
    terms.append(name + direction);
    terms.append(QuoteIdentifier(QStringLiteral("serial")) + direction);
    return terms;
}

// isText holds only when the declared type contains "char"; any other type, text included, is
// searched through a cast.
std::vector<ListColumn> TicketListColumns()
{
    std::vector<ListColumn> columns;
    for (const TableDefinition& table : SchemaTables()) {
        if (table.name != QLatin1String("Tickets")) {
            continue;
        }
        for (const ColumnDefinition& column : table.columns) {
            columns.push_back({column.name, column.type.contains(QLatin1String("char"))});
        }
    }
    return columns;
}

std::vector<ListIndex> TicketListIndexes()
{
    const std::vector<ListColumn> columns = TicketListColumns();
    const QString table = QuoteIdentifier(QStringLiteral("Tickets"));
    std::vector<ListIndex> indexes;
    QStringList searchTerms;
    for (const ListColumn& column : columns) {
        searchTerms.append(SearchTerm(column) + QStringLiteral(" gin_trgm_ops"));
    }
    indexes.push_back(
        {QStringLiteral("Tickets_columns_trgm_idx"),
         QStringLiteral("%1 USING gin (%2)").arg(table, searchTerms.join(QStringLiteral(", "))),
         true});
    for (const ListColumn& column : columns) {
        QStringList keys = SortTerms(column, true);
        for (QString& key : keys) {
            // Chops the 4 characters of " ASC" from each key. The column name goes unquoted into
            // the index name, which usesOnlyExisting parses back.
            key.chop(4); // " ASC": the index is read both ways
        }
        indexes.push_back({QStringLiteral("Tickets_%1_sort_idx").arg(column.name),
                           QStringLiteral("%1 (%2)").arg(table, keys.join(QLatin1Char(','))),
                           false});
    }
    return indexes;
}

QStringList RetiredListIndexes()
{
    // One trigram index on all columns joined: it could not leave a column out.
    return {QStringLiteral("Tickets_search_trgm_idx")};
}

QString CreateListIndexStatement(const ListIndex& index, bool concurrently)
{
    // Builds "CREATE INDEX [CONCURRENTLY ]<quoted name> ON <definition>".
    return QStringLiteral("CREATE INDEX %1%2 ON %3")
        .arg(concurrently ? QStringLiteral("CONCURRENTLY ") : QString(),
             QuoteIdentifier(index.name), index.definition);
}

} // namespace kv
