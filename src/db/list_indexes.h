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

// The one text a search of the ticket list looks into: every column, NULL as
// empty, joined by a character nobody types. Built only of immutable parts, so
// that the trigram index on it serves the search.
QString SearchExpression(const std::vector<ListColumn>& columns);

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
// page on large sites: one trigram index on the search text, one per column
// on its sort keys.
std::vector<ListIndex> TicketListIndexes();

QString CreateListIndexStatement(const ListIndex& index, bool concurrently);

} // namespace kv
