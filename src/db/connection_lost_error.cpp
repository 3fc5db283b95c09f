/*
 * Builds the lost-connection message from the connection's host and port. A connection with no
 * host name is described as this computer.
 */
#include "connection_lost_error.h"

#include <QSqlDatabase>

namespace kv {

ConnectionLostError ConnectionLostError::toServerOf(const QSqlDatabase& db)
{
    const QString server = db.hostName().isEmpty()
                               ? QStringLiteral("this computer")
                               : QStringLiteral("%1:%2").arg(db.hostName()).arg(db.port());
    return ConnectionLostError(
        QStringLiteral("Cannot reach the database server (%1). The last action was not "
                       "completed. Check that the server is running and that this computer "
                       "is connected to the network, then try again.")
            .arg(server));
}

} // namespace kv
