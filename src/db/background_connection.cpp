/*
 * BackgroundConnection registers a named QPSQL connection and opens it on construction, then
 * removes it on destruction. StatementCanceller takes libpq's cancel handle from such a connection
 * so that another thread can ask the server to stop the running statement; a mutex guards that
 * handle across attach, cancel and detach.
 */
#include "background_connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace kv {

BackgroundConnection::BackgroundConnection(const ConnectionParameters& parameters, QString name)
    : m_name(std::move(name)),
      m_database(QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name))
{
    SetConnectionParameters(m_database, parameters);
    m_database.open();
    // Cleared after the open, so the password is no longer held here.
    m_database.setPassword(QString());
}

BackgroundConnection::~BackgroundConnection()
{
    m_database.close();
    // The handle is dropped first because removeDatabase expects no QSqlDatabase still using the
    // name.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString BackgroundConnection::errorText() const
{
    return m_database.lastError().text();
}

StatementCanceller::~StatementCanceller()
{
    detach();
}

void StatementCanceller::attach(QSqlDatabase& database)
{
    const QVariant handle = database.driver()->handle();
    // QPSQL's driver handle is a PGconn pointer held in the QVariant.
    auto* connection = *static_cast<PGconn* const*>(handle.data());
    const QMutexLocker locker(&m_lock);
    m_cancel = PQgetCancel(connection);
}

void StatementCanceller::detach()
{
    const QMutexLocker locker(&m_lock);
    PQfreeCancel(static_cast<PGcancel*>(m_cancel));
    m_cancel = nullptr;
}

void StatementCanceller::cancel()
{
    const QMutexLocker locker(&m_lock);
    if (m_cancel != nullptr) {
        char reason[256];
        PQcancel(static_cast<PGcancel*>(m_cancel), reason, sizeof reason);
    }
}

} // namespace kv
