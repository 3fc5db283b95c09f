#pragma once

#include <QString>

class QSqlQuery;

namespace kv {

// Statements with bound values, prepared once per connection and kept for
// reuse. Running one again is then a single round trip to the server, where
// preparing, executing and deallocating it every time took three; on a
// workstation across the site network that is most of every wait.
class PreparedStatements final
{
public:
    // The query prepared for statement on the connection; the caller binds
    // its values and runs it, and must be done with its rows before the same
    // statement is asked for again. Throws DbError when preparing fails.
    static QSqlQuery& get(const QString& connectionName, const QString& statement,
                          bool forwardOnly);
    // Forgets a statement whose run failed in a way that may leave it unusable.
    static void drop(const QString& connectionName, const QString& statement, bool forwardOnly);
    // Forgets every statement of the connection; called before it closes.
    static void forget(const QString& connectionName);
    // How many statements are kept for the connection.
    static int count(const QString& connectionName);
};

} // namespace kv
