#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// A ticket list column as the list reads it: its name and whether it holds text.
struct ListColumn
{
    QString name;
    bool isText = true;
};

// The one text a walk of the ticket list's order looks into: every column,
// NULL as empty, joined by a character nobody types. One match of it costs
// far less than one per column.
QString SearchExpression(const std::vector<ListColumn>& columns);

// A column as a search of the ticket list looks into it: as text, in the
// form the trigram index holds it.
QString SearchTerm(const ListColumn& column);

// Rows holding a text in any of the columns: "(term ILIKE ? OR ...)", one
// placeholder per column, each to be bound to the same pattern. Column by
// column, so that the index can also tell the rows matching in every column
// but one.
QString SearchCondition(const std::vector<ListColumn>& columns);

// The ticket list's sort keys for one column in one direction, ties broken by
// the row key in the same direction so that one index serves both directions.
QStringList SortTerms(const ListColumn& column, bool ascending);

// The columns of the Tickets table the program creates, in their order.
std::vector<ListColumn> TicketListColumns();

struct ListIndex
{
    QString name;
    QString definition; // after "CREATE INDEX [CONCURRENTLY] name ON "
    bool needsTrigrams = false;
};

// The indexes that keep the ticket list's searches and sorts at its first
// page on large sites: one trigram index over every column, one per column
// on its sort keys.
std::vector<ListIndex> TicketListIndexes();

// Indexes earlier versions built for the list that it no longer uses; they
// only slow saves down.
QStringList RetiredListIndexes();

QString CreateListIndexStatement(const ListIndex& index, bool concurrently);

} // namespace kv
