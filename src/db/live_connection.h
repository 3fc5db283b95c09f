#pragma once

#include <QString>
#include <chrono>

class QSqlDatabase;
class QSqlError;

namespace kv {

// Keeps a named connection usable across a server restart. A connection
// whose server went away is closed and opened again, with the parameters it
// was opened with, before the next statement runs; never while a transaction
// was open on it, since that transaction is gone and its statements must not
// run outside it. A connection left quiet for a while is asked for an empty
// round trip first: a server that restarted without the close reaching us
// (a rebooted server PC, a network that was down) is found out before the
// statement is sent, so the statement goes to a new connection; one already
// sent is never sent again.
class LiveConnection final
{
public:
    // The connection, opened again first when it was lost. Throws
    // ConnectionLostError when the server is still unreachable or a
    // transaction was open on the lost connection.
    static QSqlDatabase ready(const QString& connectionName);
    // Raises what a failed statement means: ConnectionLostError when the
    // connection went away with it (it is opened again on the next
    // statement), otherwise DbError with the server's text.
    [[noreturn]] static void raise(const QString& connectionName, const QSqlError& error);
    // Whether the connection was lost and waits to be opened again.
    static bool awaitingReopen(const QString& connectionName);
    // Counts the times the connection was opened again, so that anything
    // prepared on it knows to prepare afresh.
    static int reopenCount(const QString& connectionName);
    // Called when the connection is opened or closed on purpose; only an open
    // one is opened again after a loss.
    static void setOpen(const QString& connectionName, bool open);
    // How long a connection may stay quiet before the next statement checks
    // that the server still holds it; zero checks before every statement.
    static void setQuietPeriod(std::chrono::milliseconds period);

    // Marks a transaction open on the connection for its lifetime.
    class TransactionScope final
    {
    public:
        explicit TransactionScope(QString connectionName);
        ~TransactionScope();
        TransactionScope(const TransactionScope&) = delete;
        TransactionScope& operator=(const TransactionScope&) = delete;

    private:
        QString m_connectionName;
    };
};

} // namespace kv
