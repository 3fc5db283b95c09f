/*
 * Runs one prepared statement on the database's live connection and hands its rows out one at a
 * time, reporting progress and turning driver errors into the connection's own errors.
 */
#include "report_rows.h"

#include "db/database.h"
#include "db/live_connection.h"

#include <QSqlError>

namespace kv {

ReportRows::ReportRows(Database& db, const QString& statement, const QVariantList& values,
                       ReportProgress progress)
    : m_connectionName(db.connectionName()), m_query(LiveConnection::ready(m_connectionName)),
      m_progress(std::move(progress))
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(statement)) {
        LiveConnection::raise(db.connectionName(), m_query.lastError());
    }
    for (const QVariant& value : values) {
        m_query.addBindValue(value);
    }
    if (!m_query.exec()) {
        LiveConnection::raise(db.connectionName(), m_query.lastError());
    }
}

bool ReportRows::next()
{
    if (!m_query.next()) {
        if (m_query.lastError().isValid()) {
            // A server lost halfway through the rows is reported as such, not in driver words.
            LiveConnection::raise(m_connectionName, m_query.lastError());
        }
        return false;
    }
    ++m_read;
    // With ProgressStep 2000 the callback runs after rows 2000, 4000 and so on, and a false answer
    // ends the read by throwing ReportCancelled.
    if (m_progress && m_read % ProgressStep == 0 && !m_progress(m_read)) {
        throw ReportCancelled{};
    }
    return true;
}

QString ReportRows::text(int field) const
{
    return m_query.value(field).toString();
}

int ReportRows::integer(int field) const
{
    return m_query.value(field).toInt();
}

} // namespace kv
