#pragma once

#include "support/db_fixture.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvtest {

// One stored audit event, read back for checks.
struct StoredEvent
{
    qint64 number = 0;
    QString workstation;
    QString osUser;
    QString operatorName;
    QString role;
    QString address;
    QString kind;
    QString ticketNumber;
    QString table;
    QJsonObject before;
    QJsonObject after;
    QString reason;
};

// A database with the program's schema and helpers to read its audit trail
// and to change it the way only the table's owner could.
class AuditFixture : public DbFixture
{
protected:
    std::vector<StoredEvent> events(qint64 after = 0);
    qint64 lastEventNumber();
    QStringList column(const QString& statement, const QVariantList& values = {});
    // Runs a statement through psql, as someone at the server would; its output.
    QString psql(const QString& statement);
    // Runs statements on the audit table with its guard switched off.
    void tamper(const QStringList& statements);
};

} // namespace kvtest
