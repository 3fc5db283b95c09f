#pragma once

#include <QString>

namespace kv {

class Database;

// At a site, as the owner of its tables: offers every table of the program
// under the site publication (made, or brought up to the tables there are),
// and returns what the operator must know: whether the server's wal_level
// already allows it and how the head office connects. Throws DbError.
QString PublishSite(Database& database);

} // namespace kv
