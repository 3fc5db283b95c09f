/*
 * Chooses which of the database's shared queries the ticket list shows for a table name, and fills
 * it with every row through a range query whose upper bound is Highest. For "Tickets" it also
 * applies the settings' captions to the six custom columns, and it collects the uncaptioned ones
 * so the grid can hide them. Any other name throws an Error before any query is touched.
 */
#include "ticket_list_selection.h"

#include "config/settings.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/query_builders.h"

namespace kv {

namespace {

// Above every stored text, so the range holds every row.
const QString Highest = QString(34, QLatin1Char('z'));

} // namespace

TicketListSelection SelectTicketList(Database& database, const QString& tableName,
                                     const SettingsRecord& settings)
{
    TicketListSelection selection;
    if (tableName == QLatin1String("Tickets")) {
        SqlQuery& tickets = database.tbTickets();
        BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("TICKETNO"), QString(),
                        Highest, QString(), QString());
        // CustomLabel is read at indexes 1 to 6, matching the column numbers. For example, an
        // empty CustomLabel[3] hides CUSTOM3 instead of giving it a blank title.
        for (int n = 1; n <= 6; ++n) {
            const QString column = QStringLiteral("CUSTOM%1").arg(n);
            const QString& caption = settings.CustomLabel[n];
            if (caption.isEmpty()) {
                selection.hiddenColumns.append(column);
            } else {
                tickets.setDisplayLabel(column, caption);
            }
        }
        // The result points at the query object that tbTickets returned, so the caller reads the
        // rows the range query just loaded.
        selection.query = &tickets;
    } else if (tableName == QLatin1String("Items")) {
        SqlQuery& items = database.tbitemTransactions();
        BuildRangeQuery(items, QStringLiteral("Itemtransactions"), QStringLiteral("Date"),
                        QString(), Highest, QStringLiteral("Date,Time"), QString());
        selection.query = &items;
    } else {
        throw Error(QStringLiteral("There is no list of \"%1\".").arg(tableName));
    }
    return selection;
}

} // namespace kv
