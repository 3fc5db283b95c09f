#pragma once

#include <QString>

class QSqlDatabase;

namespace kv {

// Where the program runs and as whom, for every event it causes.
struct AuditIdentity
{
    QString workstation; // the host name
    QString osUser;      // the operating-system user
};

AuditIdentity LocalAuditIdentity();

// The signed-in operator of a connection (empty without sign-in): told to the
// server at once and again whenever the connection is opened anew.
void SetAuditOperator(const QString& connectionName, const QString& operatorName);
QString AuditOperator(const QString& connectionName);

// Marks a freshly opened connection as the program's, with its identity and
// operator, for the rest of the session: the database then records the
// program's row changes with them. Throws DbError.
void StartAuditSession(const QSqlDatabase& connection);

} // namespace kv
