#include "password_log.h"

#include "core/timing.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"

namespace kv {

namespace {

const QString Refused1 = QStringLiteral("INCORRECT PASSWORD");
const QString Refused2 = QStringLiteral("INVALID ATTEMPT TO SET");
const QString Accepted1 = QStringLiteral("CORRECT PASSWORD");
const QString Accepted2 = QStringLiteral("SET SUCESSFUL");

QString column(const char* name)
{
    return QuoteIdentifier(QLatin1String(name));
}

} // namespace

void PasswordLog::write(const QString& notes, const QString& kind)
{
    const QDateTime now = Clock::now();
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
            .arg(QuoteIdentifier(QStringLiteral("PasswordLog")), column("DATE"), column("TIME"),
                 column("NOTES"), column("TYPE"));
    const QVariantList values{now.toString(QStringLiteral("yyyyMMdd")),
                              now.toString(QStringLiteral("HH:mm:ss")), notes, kind};
    if (notes != QLatin1String("SET SUCESSFUL")) {
        m_database.execute(statement, values);
        return;
    }
    // A new password is an audit event, committed with its log row; which
    // password it was, never what it is.
    AuditRecorder recorder(m_database);
    m_database.inTransaction([&] {
        m_database.execute(statement, values);
        recorder.record({kind == QLatin1String("Supervisor")
                             ? AuditKind::SupervisorPasswordSet
                             : QStringLiteral("%1 password set").arg(kind.toLower()),
                         {},
                         QStringLiteral("PasswordLog"),
                         {},
                         AuditJson({{QStringLiteral("kind"), kind}}),
                         {}});
    });
}

int PasswordLog::refusalsSinceAccepted(const QString& kind)
{
    // Rows are numbered in the order they were written.
    const QString statement =
        QStringLiteral("SELECT COUNT(*) AS %1 FROM %2 WHERE %3 = ? AND %4 IN (?, ?) AND %5 > "
                       "COALESCE((SELECT MAX(%5) FROM %2 WHERE %3 = ? AND %4 IN (?, ?)), 0)")
            .arg(column("REFUSALS"), QuoteIdentifier(QStringLiteral("PasswordLog")), column("TYPE"),
                 column("NOTES"), column("serial"));
    SqlQuery query(m_database.connectionName(), QStringLiteral("passwordRefusals"));
    query.setSql(statement, {kind, Refused1, Refused2, kind, Accepted1, Accepted2});
    query.open();
    return query.text(QStringLiteral("REFUSALS")).toInt();
}

} // namespace kv
