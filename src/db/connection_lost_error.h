#pragma once

#include "db_error.h"

class QSqlDatabase;

namespace kv {

// The database server could not be reached: it stopped, restarted or the
// network between went away. Raised instead of the driver's own text so the
// operator reads one plain message; what was typed stays in the window and the
// next action connects again.
class ConnectionLostError final : public DbError
{
public:
    using DbError::DbError;

    // The message naming the server the connection was made to.
    static ConnectionLostError toServerOf(const QSqlDatabase& db);
};

} // namespace kv
