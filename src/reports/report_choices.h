#pragma once

#include <QStringList>

namespace kv {

class Database;

// The clients the client report can be run for, in name order.
QStringList ReportClientNames(Database& db);
// The products of the client report's goods filter, in name order.
QStringList ReportProductNames(Database& db);

} // namespace kv
