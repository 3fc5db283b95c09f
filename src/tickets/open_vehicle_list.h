#pragma once

#include <QStringList>

namespace kv {

class SqlQuery;

// The registration of every open ticket (status "I"), in ticket number order;
// a vehicle with two open tickets is listed twice. Read through query.
QStringList OpenVehicleList(SqlQuery& query);

} // namespace kv
