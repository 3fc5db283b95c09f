/*
 * Opens a connection on the worker thread, runs one prepared count with the bound values, and
 * keeps either the number or the error text. The destructor sets a stop flag and cancels
 * repeatedly until the thread ends. This covers a thread that has not yet attached its canceller
 * as well as one still waiting on the server.
 */
#include "background_count.h"

#include "sql_query.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv {

namespace {

constexpr unsigned long CancelRepeatMs = 20;

} // namespace

BackgroundCount::BackgroundCount(ConnectionParameters parameters, QString statement,
                                 QVariantList values)
    : m_parameters(std::move(parameters)), m_statement(std::move(statement)),
      m_values(std::move(values))
{}

BackgroundCount::~BackgroundCount()
{
    // A cancel that reaches the server before the count is ignored there, so
    // it is sent again until the thread ends.
    m_stop = true;
    do {
        m_canceller.cancel();
    } while (!wait(CancelRepeatMs));
}

void BackgroundCount::run()
{
    BackgroundConnection connection(
        m_parameters, QStringLiteral("backgroundCount%1").arg(reinterpret_cast<quintptr>(this)));
    if (!connection.isOpen()) {
        m_failure = connection.errorText();
        return;
    }
    m_canceller.attach(connection.database());
    // A stop raised before attach had no handle to cancel with, so the count is skipped here.
    if (!m_stop) {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        query.prepare(m_statement);
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            query.bindValue(static_cast<int>(i), BoundValue(m_values.at(i)));
        }
        // A failed exec and an empty result both end in m_failure.
        if (query.exec() && query.next()) {
            m_rows = query.value(0).toLongLong();
        } else {
            m_failure = query.lastError().text();
        }
    }
    m_canceller.detach();
}

} // namespace kv
