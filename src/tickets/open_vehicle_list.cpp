#include "open_vehicle_list.h"

#include "db/query_builders.h"
#include "db/sql_query.h"

namespace kv {

QStringList OpenVehicleList(SqlQuery& query)
{
    // Only the registrations are needed; numbering order keeps the list in
    // the order the vehicles came in.
    BuildRangeQuery(query, QStringLiteral("Tickets"), QStringLiteral("STATUS"), QStringLiteral("I"),
                    QStringLiteral("I"), QStringLiteral("STATUS,TICKETNO"), QStringLiteral("REGO"));
    QStringList regos;
    regos.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next()) {
        regos.append(query.text(QStringLiteral("REGO")));
    }
    query.close();
    return regos;
}

} // namespace kv
