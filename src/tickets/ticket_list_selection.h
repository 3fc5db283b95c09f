#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class Database;
class SqlQuery;
struct SettingsRecord;

// What the ticket list shows for one of its table names.
struct TicketListSelection
{
    SqlQuery* query = nullptr; // the shared query now holding the rows
    QStringList hiddenColumns; // fields the grid leaves out
};

// "Tickets": every ticket in number order into tbTickets, the custom columns
// titled by their captions and those without a caption left out. "Items":
// every item transaction by date and time into tbitemTransactions. Any other
// name is thrown as an Error.
TicketListSelection SelectTicketList(Database& database, const QString& tableName,
                                     const SettingsRecord& settings);

} // namespace kv
