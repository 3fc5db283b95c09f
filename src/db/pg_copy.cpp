/*
 * Streams COPY data both ways on the libpq connection behind the program's Qt connection. The
 * constructor takes the PGconn from the driver's handle. copyOut runs one COPY TO STDOUT and hands
 * each row to a callback. A copy-in has to go in order: beginCopyIn, any number of put calls, then
 * endCopyIn or abortCopyIn. put gathers rows in m_buffer and flush sends them in 256 KiB chunks.
 * Once a COPY has started, each failure path reads the remaining results before throwing, so the
 * connection can take the next statement.
 */
#include "pg_copy.h"

#include "core/message_text.h"
#include "database.h"
#include "live_connection.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <cstring>
#include <libpq-fe.h>
#include <memory>

namespace kv {

namespace {

// Buffered rows go out once they reach this size, so a large copy-in makes one PQputCopyData call
// per 256 KiB rather than one per row.
constexpr qsizetype ChunkSize = 256 * 1024;

struct ResultDeleter
{
    // Lets a Result free its PGresult on every way out of a function, a throw included.
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString connectionError(PGconn* connection)
{
    // libpq keeps only the connection's latest error text; trimming drops its trailing newline.
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// The server quotes a refused value in full, however long; only the start
// of it is ever shown, so only that much is converted.
QString boundedText(const char* text)
{
    // strnlen stops at Longest + 1, so a message of 10000 bytes is never scanned to its end:
    // length is 4097, and min cuts it to 4096 bytes before decoding.
    constexpr std::size_t Longest = 4096;
    if (text == nullptr) {
        return {};
    }
    const std::size_t length = ::strnlen(text, Longest + 1);
    return ElideQuotedValues(
        QString::fromUtf8(text, static_cast<qsizetype>(std::min(length, Longest))));
}

// Reads every remaining result so the connection is free for the next statement.
void drainResults(PGconn* connection)
{
    // PQgetResult returns null once the statement has no more results.
    while (PGresult* result = PQgetResult(connection)) {
        PQclear(result);
    }
}

} // namespace

PgCopy::PgCopy(Database& database)
{
    // A connection lost to a server restart is opened again first.
    const QSqlDatabase db = LiveConnection::ready(database.connectionName());
    // A closed connection or a missing driver gives an invalid handle, which fails the check
    // below.
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands out its libpq connection under the struct's own name.
    const bool libpq = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                            qstrcmp(handle.typeName(), "pg_conn*") == 0);
    if (!libpq) {
        throw DbError(QStringLiteral("The database connection is not open."));
    }
    // Copies the pointer out of the variant; PgCopy never closes this connection.
    m_connection = *static_cast<PGconn* const*>(handle.data());
    if (m_connection == nullptr || PQstatus(m_connection) != CONNECTION_OK) {
        throw DbError(QStringLiteral("The database connection is not open."));
    }
}

void PgCopy::throwResultError(PGresult* result)
{
    QString message = boundedText(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (message.isEmpty()) {
        message = boundedText(PQresultErrorMessage(result)).trimmed();
    }
    if (message.isEmpty()) {
        message = connectionError(m_connection);
    }
    const QString context = boundedText(PQresultErrorField(result, PG_DIAG_CONTEXT));
    // Static, so the pattern is compiled only on the first error.
    static const QRegularExpression lineNumber(QStringLiteral("\\bline (\\d+)"));
    const QRegularExpressionMatch match = lineNumber.match(context);
    const qint64 line = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    PQclear(result);
    drainResults(m_connection);
    throw CopyError(message, line);
}

bool PgCopy::copyOut(const QString& statement, const std::function<bool(QByteArrayView)>& onRow)
{
    Result started(PQexec(m_connection, statement.toUtf8().constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_OUT) {
        throwResultError(started.release());
    }
    bool stopped = false;
    for (;;) {
        char* row = nullptr;
        // Passing 0 makes the call wait for a row. -1 (end of data) and -2 (error) both leave the
        // loop, and the final result is checked below.
        const int length = PQgetCopyData(m_connection, &row, 0);
        if (length < 0) {
            break;
        }
        // Once stopped, onRow is not called again. Later rows are still read and freed, because
        // the COPY cannot end until its data is used up.
        const bool more = stopped || onRow(QByteArrayView(row, length));
        PQfreemem(row);
        if (!more) {
            stopped = true;
            // Ask the server to stop sending; the rest of the data is then read and dropped.
            if (PGcancel* cancel = PQgetCancel(m_connection)) {
                // The cancel's own error text is not used. A cancel that arrives after the server
                // has sent everything lets the COPY end normally.
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
        }
    }
    Result finished(PQgetResult(m_connection));
    const bool ok = PQresultStatus(finished.get()) == PGRES_COMMAND_OK;
    // A stopped COPY usually ends in a cancellation error, which is expected and not thrown.
    if (!ok && !stopped) {
        throwResultError(finished.release());
    }
    finished.reset();
    drainResults(m_connection);
    // False whenever onRow asked to stop, even if the server finished anyway.
    return !stopped;
}

void PgCopy::beginCopyIn(const QString& statement)
{
    m_buffer.clear();
    // The extra 4096 bytes leave room for a row appended just below the threshold without growing
    // the buffer.
    m_buffer.reserve(ChunkSize + 4096);
    Result started(PQexec(m_connection, statement.toUtf8().constData()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) {
        throwResultError(started.release());
    }
}

void PgCopy::put(QByteArrayView data)
{
    m_buffer.append(data);
    // For example, 100 bytes put into a buffer holding 262100 bring it to 262200, which is at
    // least 262144, so flush sends all of it.
    if (m_buffer.size() >= ChunkSize) {
        flush();
    }
}

void PgCopy::flush()
{
    if (!m_buffer.isEmpty() &&
        PQputCopyData(m_connection, m_buffer.constData(), static_cast<int>(m_buffer.size())) != 1) {
        const QString message = connectionError(m_connection);
        m_buffer.clear();
        abortCopyIn(message);
        throw CopyError(message, 0);
    }
    m_buffer.clear();
}

void PgCopy::endCopyIn()
{
    // Buffered rows have to go out before the end marker, or they would be lost. A null error
    // message ends the COPY normally.
    flush();
    if (PQputCopyEnd(m_connection, nullptr) != 1) {
        const QString message = connectionError(m_connection);
        drainResults(m_connection);
        throw CopyError(message, 0);
    }
    // The server judges the data only after the end marker, so refused data shows up here, with
    // its line number from throwResultError.
    Result finished(PQgetResult(m_connection));
    if (PQresultStatus(finished.get()) != PGRES_COMMAND_OK) {
        throwResultError(finished.release());
    }
    finished.reset();
    drainResults(m_connection);
}

// A non-null message makes the server fail the COPY with that reason. Buffered rows are thrown
// away, and the return value and the resulting error are not checked.
void PgCopy::abortCopyIn(const QString& reason)
{
    m_buffer.clear();
    PQputCopyEnd(m_connection, reason.toUtf8().constData());
    drainResults(m_connection);
}

} // namespace kv
