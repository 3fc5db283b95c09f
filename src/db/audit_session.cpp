/*
 * Keeps each connection's signed-in operator in a process-wide map keyed by connection name, and
 * writes the host name, operating-system user and that operator into the server's session
 * settings. SetAuditOperator stores the name and restarts an already open connection's session at
 * once; a connection opened later picks the name up when StartAuditSession reads the map.
 */
#include "audit_session.h"

#include "db_error.h"

#include <QHostInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <map>

namespace kv {

namespace {

std::map<QString, QString>& operators()
{
    // Built on first use; entries are never removed, so a name keeps its operator across
    // reopenings.
    static std::map<QString, QString> byConnection;
    return byConnection;
}

} // namespace

AuditIdentity LocalAuditIdentity()
{
    AuditIdentity identity;
    identity.workstation = QHostInfo::localHostName();
    // USER is read first, then USERNAME; when both are empty osUser stays empty.
    identity.osUser = qEnvironmentVariable("USER");
    if (identity.osUser.isEmpty()) {
        identity.osUser = qEnvironmentVariable("USERNAME");
    }
    return identity;
}

void SetAuditOperator(const QString& connectionName, const QString& operatorName)
{
    operators()[connectionName] = operatorName;
    const QSqlDatabase connection = QSqlDatabase::database(connectionName, false);
    if (connection.isOpen()) {
        StartAuditSession(connection);
    }
}

QString AuditOperator(const QString& connectionName)
{
    const auto found = operators().find(connectionName);
    return found == operators().end() ? QString() : found->second;
}

void StartAuditSession(const QSqlDatabase& connection)
{
    static const AuditIdentity identity = LocalAuditIdentity();
    QSqlQuery query(connection);
    // The false arguments keep each setting for the whole session, not only the current
    // transaction.
    query.prepare(QStringLiteral("SELECT set_config('kelvamoran.audited', '1', false), "
                                 "set_config('kelvamoran.workstation', ?, false), "
                                 "set_config('kelvamoran.osuser', ?, false), "
                                 "set_config('kelvamoran.operator', ?, false)"));
    // A null QString would bind as SQL NULL, so an empty string is sent instead.
    query.addBindValue(identity.workstation.isNull() ? QStringLiteral("") : identity.workstation);
    query.addBindValue(identity.osUser.isNull() ? QStringLiteral("") : identity.osUser);
    const QString name = AuditOperator(connection.connectionName());
    query.addBindValue(name.isNull() ? QStringLiteral("") : name);
    if (!query.exec()) {
        throw DbError::fromSqlError(query.lastError());
    }
}

} // namespace kv
