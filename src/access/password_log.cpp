#include "password_log.h"

#include "core/timing.h"
#include "db/database.h"
#include "db/quote_identifier.h"

namespace kv {

void PasswordLog::write(const QString& notes, const QString& kind)
{
    const QDateTime now = Clock::now();
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
            .arg(QuoteIdentifier(QStringLiteral("PasswordLog")),
                 QuoteIdentifier(QStringLiteral("DATE")), QuoteIdentifier(QStringLiteral("TIME")),
                 QuoteIdentifier(QStringLiteral("NOTES")), QuoteIdentifier(QStringLiteral("TYPE")));
    m_database.execute(statement, {now.toString(QStringLiteral("yyyyMMdd")),
                                   now.toString(QStringLiteral("HH:mm:ss")), notes, kind});
}

} // namespace kv
