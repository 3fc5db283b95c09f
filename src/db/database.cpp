/*
 * Keeps the program's one named PostgreSQL connection together with eight shared queries made on
 * that name. open drops any current connection, sets the parameters, starts the audit session and
 * only then marks the name open with LiveConnection. close shuts the queries first, then forgets
 * the prepared statements and closes the connection. execute reuses sqlUtility for single
 * statements, and inTransaction wraps work in one commit or rollback.
 */
#include "database.h"

#include "audit_session.h"
#include "config/settings.h"
#include "db_error.h"
#include "live_connection.h"
#include "prepared_statements.h"

#include <QSqlError>

namespace kv {

// An sslMode that IsSslMode rejects is sent as "prefer", so "bogus" becomes sslmode=prefer.
void SetConnectionParameters(QSqlDatabase& db, const ConnectionParameters& parameters)
{
    db.setHostName(parameters.host);
    db.setPort(parameters.port);
    db.setDatabaseName(parameters.databaseName);
    db.setUserName(parameters.userName);
    db.setPassword(parameters.password);
    // A server address that never answers must not hold the start for minutes.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=5;application_name=Kelvamoran;sslmode=%1")
            .arg(IsSslMode(parameters.sslMode) ? parameters.sslMode : QStringLiteral("prefer")));
}

// Each shared query is built from the connection name and a name of its own; none is opened here.
Database::Database(QString connectionName)
    : m_connectionName(std::move(connectionName)),
      m_sqlUtility(makeQuery(QStringLiteral("sqlUtility"))),
      m_tbTickets(makeQuery(QStringLiteral("tbTickets"))),
      m_tbProducts(makeQuery(QStringLiteral("tbProducts"))),
      m_tbTrucks(makeQuery(QStringLiteral("tbTrucks"))),
      m_tbClients(makeQuery(QStringLiteral("tbClients"))),
      m_tbHotKeys(makeQuery(QStringLiteral("tbHotKeys"))),
      m_tbitemTransactions(makeQuery(QStringLiteral("tbitemTransactions"))),
      m_tbItems(makeQuery(QStringLiteral("tbItems")))
{}

Database::~Database()
{
    close();
    PreparedStatements::forget(m_connectionName);
    // Every handle on the connection must be gone before it is removed.
    forEachQuery([](SqlQuery& query) { query.close(); });
    // The name is registered only after open has run at least once, so a never-opened Database
    // skips the removal.
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

std::unique_ptr<SqlQuery> Database::makeQuery(const QString& name)
{
    return std::make_unique<SqlQuery>(m_connectionName, name);
}

void Database::forEachQuery(const std::function<void(SqlQuery&)>& action)
{
    for (SqlQuery* query :
         {m_sqlUtility.get(), m_tbTickets.get(), m_tbProducts.get(), m_tbTrucks.get(),
          m_tbClients.get(), m_tbHotKeys.get(), m_tbitemTransactions.get(), m_tbItems.get()}) {
        action(*query);
    }
}

void Database::open(const ConnectionParameters& parameters)
{
    // Closing first drops the queries and prepared statements of any earlier connection before the
    // new parameters take effect.
    close();
    m_parameters = parameters;
    {
        // An already registered name is fetched with open=false, so no connection is attempted
        // before the new parameters are set.
        QSqlDatabase db =
            QSqlDatabase::contains(m_connectionName)
                ? QSqlDatabase::database(m_connectionName, false)
                : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        if (!db.isValid()) {
            throw DbError(QStringLiteral("The PostgreSQL driver (QPSQL) is not available"));
        }
        SetConnectionParameters(db, parameters);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            // The error is copied first, then the password is cleared from the registered
            // connection so a refused attempt does not keep it.
            db.setPassword(QString());
            throw DbError::fromSqlError(error);
        }
        StartAuditSession(db);
    }
    // This is reached only after a successful open; a throw above leaves the name marked closed by
    // the earlier close().
    LiveConnection::setOpen(m_connectionName, true);
}

void Database::close()
{
    forEachQuery([](SqlQuery& query) { query.close(); });
    PreparedStatements::forget(m_connectionName);
    LiveConnection::setOpen(m_connectionName, false);
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
}

bool Database::isOpen() const
{
    // A connection lost to a server restart still counts: it opens again by itself.
    return QSqlDatabase::contains(m_connectionName) &&
           (QSqlDatabase::database(m_connectionName, false).isOpen() ||
            LiveConnection::awaitingReopen(m_connectionName));
}

// The handle is returned without opening it; it is an invalid QSqlDatabase when the name was never
// added.
QSqlDatabase Database::PgConnection1() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::execute(const QString& statement, const QVariantList& values)
{
    // Closing and clearing first keeps the previous statement's SQL and bindings from carrying
    // over. Values bind in order, so "UPDATE t SET a = ? WHERE b = ?" with {1, 2} sets a to 1
    // where b is 2.
    m_sqlUtility->close();
    m_sqlUtility->clearSql();
    m_sqlUtility->addSql(statement);
    for (const QVariant& value : values) {
        m_sqlUtility->addBindValue(value);
    }
    m_sqlUtility->execSql();
}

void Database::inTransaction(const std::function<void()>& work)
{
    QSqlDatabase db = LiveConnection::ready(m_connectionName);
    // A connection lost inside the transaction is not opened again until it ends.
    const LiveConnection::TransactionScope scope(m_connectionName);
    if (!db.transaction()) {
        LiveConnection::raise(m_connectionName, db.lastError());
    }
    try {
        work();
    } catch (...) {
        // Any exception from work rolls back and is rethrown unchanged.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // The commit error is copied before the rollback, so the rollback cannot replace it.
        const QSqlError error = db.lastError();
        db.rollback();
        LiveConnection::raise(m_connectionName, error);
    }
}

void Database::setStatementObserver(std::function<void(const QString&)> observer)
{
    // Only the eight shared queries get the observer.
    forEachQuery([&observer](SqlQuery& query) { query.setStatementObserver(observer); });
}

} // namespace kv
