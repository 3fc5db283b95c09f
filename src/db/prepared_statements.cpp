/*
 * Caches prepared QSqlQuery objects in one process-wide map, per connection name. Each is keyed by
 * its statement text and by its forward-only flag. Each call to get compares the driver's current
 * connection handle with the one stored. When the handle has changed, or the connection has
 * MostKept queries, all of that connection's queries are discarded first. A reference returned by
 * get stays usable until drop, forget or such a clear destroys its query.
 */
#include "prepared_statements.h"

#include "db_error.h"
#include "live_connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>

namespace kv {

namespace {

// Statement texts come from the program's own builders (values are bound), so
// a connection needs a few dozen; the limit only guards against a runaway.
constexpr size_t MostKept = 500;

struct Kept
{
    // A null handle (closed connection) matches a new entry, so nothing is cleared for it.
    const void* handle = nullptr; // the driver's connection the statements live on
    std::map<QString, std::unique_ptr<QSqlQuery>> queries;
};

std::map<QString, Kept>& kept()
{
    // A function-local static, so the map is created on first use.
    static std::map<QString, Kept> all;
    return all;
}

QString keyOf(const QString& statement, bool forwardOnly)
{
    // The forward-only and scrollable forms are prepared separately: "SELECT 1" is kept under
    // "FSELECT 1" or "SSELECT 1".
    return (forwardOnly ? QLatin1Char('F') : QLatin1Char('S')) + statement;
}

const void* driverHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle variant holds a pointer, which is read out as an untyped pointer and used only
    // for comparison.
    return handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
}

} // namespace

QSqlQuery& PreparedStatements::get(const QString& connectionName, const QString& statement,
                                   bool forwardOnly)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // operator[] makes an empty entry the first time a connection name is seen.
    Kept& connection = kept()[connectionName];
    const void* handle = driverHandle(db);
    // Statements prepared on a connection that has since been replaced are gone.
    if (connection.handle != handle || connection.queries.size() >= MostKept) {
        connection.queries.clear();
        connection.handle = handle;
    }
    const QString key = keyOf(statement, forwardOnly);
    auto found = connection.queries.find(key);
    if (found == connection.queries.end()) {
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(forwardOnly);
        // A failed prepare is destroyed and not kept, so the next get tries again. raise throws,
        // as get's contract says.
        if (!query->prepare(statement)) {
            const QSqlError error = query->lastError();
            query.reset();
            LiveConnection::raise(connectionName, error);
        }
        found = connection.queries.emplace(key, std::move(query)).first;
    }
    return *found->second;
}

void PreparedStatements::drop(const QString& connectionName, const QString& statement,
                              bool forwardOnly)
{
    const auto connection = kept().find(connectionName);
    if (connection != kept().end()) {
        connection->second.queries.erase(keyOf(statement, forwardOnly));
    }
}

void PreparedStatements::forget(const QString& connectionName)
{
    kept().erase(connectionName);
}

int PreparedStatements::count(const QString& connectionName)
{
    const auto connection = kept().find(connectionName);
    return connection == kept().end() ? 0 : static_cast<int>(connection->second.queries.size());
}

} // namespace kv
