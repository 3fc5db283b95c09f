#include "background_count.h"

#include "sql_query.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv {

BackgroundCount::BackgroundCount(ConnectionParameters parameters, QString statement,
                                 QVariantList values)
    : m_parameters(std::move(parameters)), m_statement(std::move(statement)),
      m_values(std::move(values))
{}

BackgroundCount::~BackgroundCount()
{
    m_canceller.cancel();
    wait();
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
    {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        query.prepare(m_statement);
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            query.bindValue(static_cast<int>(i), BoundValue(m_values.at(i)));
        }
        if (query.exec() && query.next()) {
            m_rows = query.value(0).toLongLong();
        } else {
            m_failure = query.lastError().text();
        }
    }
    m_canceller.detach();
}

} // namespace kv
