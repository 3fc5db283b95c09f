#pragma once

#include "db_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

struct pg_conn;
struct pg_result;

namespace kv {

class Database;

// A COPY that the server refused; line is the COPY data line it names (1-based), or 0.
class CopyError : public DbError
{
public:
    CopyError(const QString& message, qint64 line) : DbError(message), m_line(line) {}
    qint64 line() const { return m_line; }

private:
    qint64 m_line;
};

// Bulk transfer with the server's COPY on the program's own connection, so it
// takes part in the connection's transaction. Rows are streamed both ways.
class PgCopy final
{
public:
    // Throws DbError when the connection is not an open PostgreSQL one.
    explicit PgCopy(Database& database);

    // Runs a COPY ... TO STDOUT and hands each row (text format, LF included)
    // to onRow; onRow returns false to stop, which cancels the statement.
    // Returns false when it was stopped that way.
    bool copyOut(const QString& statement, const std::function<bool(QByteArrayView)>& onRow);

    // A COPY ... FROM STDIN: begin, put rows, then end (throws CopyError when
    // the server refuses the data) or abort.
    void beginCopyIn(const QString& statement);
    void put(QByteArrayView data);
    void endCopyIn();
    void abortCopyIn(const QString& reason);

private:
    void flush();
    [[noreturn]] void throwResultError(pg_result* result);

    pg_conn* m_connection = nullptr;
    QByteArray m_buffer;
};

} // namespace kv
