#include "open_vehicle_list.h"

#include "db/query_builders.h"
#include "db/sql_query.h"

namespace kv {

std::vector<OpenVehicle> OpenVehicles(SqlQuery& query)
{
    // Only the registrations and numbers are needed; numbering order keeps
    // the list in the order the vehicles came in.
    BuildRangeQuery(query, QStringLiteral("Tickets"), QStringLiteral("STATUS"), QStringLiteral("I"),
                    QStringLiteral("I"), QStringLiteral("STATUS,TICKETNO"),
                    QStringLiteral("REGO,TICKETNO"));
    std::vector<OpenVehicle> vehicles;
    vehicles.reserve(static_cast<size_t>(query.recordCount()));
    for (query.first(); !query.eof(); query.next()) {
        vehicles.push_back(
            {query.text(QStringLiteral("REGO")), query.text(QStringLiteral("TICKETNO"))});
    }
    query.close();
    return vehicles;
}

QStringList OpenVehicleList(SqlQuery& query)
{
    QStringList regos;
    for (const OpenVehicle& vehicle : OpenVehicles(query)) {
        regos.append(vehicle.rego);
    }
    return regos;
}

} // namespace kv
