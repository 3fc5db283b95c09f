/*
 * Turns a QSqlError into a DbError, preferring the server's trimmed text, then the driver's, then
 * a fixed message.
 */
#include "db_error.h"

#include <QSqlError>

namespace kv {

DbError DbError::fromSqlError(const QSqlError& error)
{
    const QString server = error.databaseText().trimmed();
    if (!server.isEmpty()) {
        return DbError(server);
    }
    const QString driver = error.text().trimmed();
    return DbError(driver.isEmpty() ? QStringLiteral("Unknown database error") : driver);
}

} // namespace kv
