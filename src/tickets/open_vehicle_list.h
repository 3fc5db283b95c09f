#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

class SqlQuery;

// An open ticket (status "I") as the vehicles-on-site list shows it.
struct OpenVehicle
{
    QString rego;
    QString ticketNo;
};

// Every open ticket in ticket number order; a vehicle with two open tickets
// is listed twice. Read through query.
std::vector<OpenVehicle> OpenVehicles(SqlQuery& query);

// The registrations of OpenVehicles, in the same order.
QStringList OpenVehicleList(SqlQuery& query);

} // namespace kv
