#pragma once

#include <QString>

namespace kv {

class Database;

// The schema the site's tables live in: the connection's current schema.
// Throws kv::Error when the connection has none (an empty search path).
QString SiteSchema(Database& database);

// "schema"."table", so a statement can never reach a table of the same name
// elsewhere on the search path, such as one of the system catalogue.
QString QualifiedTable(const QString& schema, const QString& table);

} // namespace kv
