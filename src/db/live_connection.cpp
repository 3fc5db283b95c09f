#include "live_connection.h"

#include "audit_session.h"
#include "connection_lost_error.h"
#include "db_error.h"
#include "prepared_statements.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <libpq-fe.h>
#include <map>
#include <poll.h>

namespace kv {

namespace {

struct State
{
    bool open = false; // opened on purpose and not closed on purpose since
    int transactions = 0;
    int reopened = 0;
    QElapsedTimer sinceUse; // since the last statement was let through
};

std::chrono::milliseconds quietPeriod{1000};

std::map<QString, State>& states()
{
    static std::map<QString, State> all;
    return all;
}

PGconn* libpqOf(const QSqlDatabase& db)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands out its libpq connection under the struct's own name.
    const bool libpq = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                            qstrcmp(handle.typeName(), "pg_conn*") == 0);
    return libpq ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
}

bool broken(PGconn* connection)
{
    return connection != nullptr && PQstatus(connection) != CONNECTION_OK;
}

// An idle connection only hears from the server when something happened; a
// server shutting down sends its notice and closes the socket. Reading what
// is waiting lets libpq see the close before a statement is sent into it.
bool closedByServer(PGconn* connection)
{
    if (connection == nullptr) {
        return false;
    }
    for (int read = 0; read < 4 && !broken(connection); ++read) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (socket.fd < 0 || ::poll(&socket, 1, 0) <= 0) {
            break;
        }
        if (PQconsumeInput(connection) == 0) {
            break;
        }
    }
    return broken(connection);
}

// An empty statement costs one round trip and changes nothing; a session the
// server no longer holds fails it and shows as broken.
bool answersRoundTrip(PGconn* connection)
{
    PGresult* result = PQexec(connection, "");
    PQclear(result);
    return !broken(connection);
}

// libpq calls a connection "active" from a statement's start until every
// result of it was collected; Qt leaves the end of a single-row result
// uncollected until the next statement. So "active" means a transaction only
// while one of ours is open; every transaction of the program is.
bool inTransaction(PGconn* connection, const State& state)
{
    const PGTransactionStatusType status = PQtransactionStatus(connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR ||
           (status == PQTRANS_ACTIVE && state.transactions > 0);
}

// Server codes for a connection the server itself ended or cannot serve:
// class 08 and shutting down, crashed or starting.
bool lostCode(const QString& sqlState)
{
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

void markLost(const QString& connectionName, QSqlDatabase& db)
{
    // Statements prepared on the dead connection go with it.
    PreparedStatements::forget(connectionName);
    db.close();
}

bool lost(const State& state, const QSqlDatabase& db)
{
    // The driver closes a connection itself when it notices the server gone.
    return state.open && db.isValid() && !db.isOpen();
}

} // namespace

QSqlDatabase LiveConnection::ready(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    State& state = states()[connectionName];
    if (!lost(state, db)) {
        PGconn* connection = libpqOf(db);
        // libpq still knows the last transaction state until it sees the loss.
        const bool wasInTransaction = connection != nullptr && inTransaction(connection, state);
        // Inside a transaction a lost session cannot be replaced anyway. The
        // empty statement collects what Qt left of the last result, as Qt's
        // own next statement would.
        const bool check =
            connection != nullptr && !wasInTransaction && state.transactions == 0 &&
            (!state.sinceUse.isValid() || state.sinceUse.elapsed() >= quietPeriod.count());
        if (!closedByServer(connection) && (!check || answersRoundTrip(connection))) {
            state.sinceUse.start();
            return db;
        }
        markLost(connectionName, db);
        if (wasInTransaction) {
            throw ConnectionLostError::toServerOf(db);
        }
    }
    if (state.transactions > 0) {
        throw ConnectionLostError::toServerOf(db);
    }
    if (!db.open()) {
        throw ConnectionLostError::toServerOf(db);
    }
    StartAuditSession(db);
    ++state.reopened;
    state.sinceUse.start();
    return db;
}

void LiveConnection::raise(const QString& connectionName, const QSqlError& failure)
{
    // The failed query may go with the connection's prepared statements.
    const QSqlError error = failure;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // The server's farewell can arrive as the statement's error before libpq
    // has read the close that follows it.
    if (lost(states()[connectionName], db) || closedByServer(libpqOf(db)) ||
        (db.isOpen() && lostCode(error.nativeErrorCode()))) {
        markLost(connectionName, db);
        throw ConnectionLostError::toServerOf(db);
    }
    throw DbError::fromSqlError(error);
}

bool LiveConnection::awaitingReopen(const QString& connectionName)
{
    const auto found = states().find(connectionName);
    return found != states().end() &&
           lost(found->second, QSqlDatabase::database(connectionName, false));
}

int LiveConnection::reopenCount(const QString& connectionName)
{
    const auto found = states().find(connectionName);
    return found == states().end() ? 0 : found->second.reopened;
}

void LiveConnection::setQuietPeriod(std::chrono::milliseconds period)
{
    quietPeriod = period;
}

void LiveConnection::setOpen(const QString& connectionName, bool open)
{
    State& state = states()[connectionName];
    state.open = open;
    state.sinceUse.start();
    // A connection opened anew is new for anything prepared on the old one.
    ++state.reopened;
}

LiveConnection::TransactionScope::TransactionScope(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
    ++states()[m_connectionName].transactions;
}

LiveConnection::TransactionScope::~TransactionScope()
{
    --states()[m_connectionName].transactions;
}

} // namespace kv
