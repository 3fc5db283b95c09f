/*
 * Test helpers that read the audit trail back through the program's own query class and change it
 * from outside the program. events and column run a statement on the fixture's connection, walk
 * the rows from first to eof and close the query before returning. psql runs a statement through
 * the psql client as a separate session with the fixture's server credentials. tamper runs
 * statements with the table's user triggers switched off and back on, all inside one transaction.
 */
#include "audit_fixture.h"

#include "db/sql_query.h"

#include <QJsonDocument>
#include <QProcess>

namespace kvtest {

namespace {

// Text that is not a JSON object, including an empty BEFORE or AFTER, gives an empty object, so
// checks compare against {} instead of failing.
QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

std::vector<StoredEvent> AuditFixture::events(qint64 after)
{
    kv::SqlQuery query(db().connectionName(), QStringLiteral("auditEvents"));
    // Only events numbered above `after` come back, in serial order; the default 0 returns the
    // whole trail, and a lastEventNumber taken before an action lets a test read just the events
    // that action added.
    query.setSql(QStringLiteral("SELECT * FROM \"AuditEvents\" WHERE serial > ? ORDER BY serial"),
                 {after});
    query.open();
    std::vector<StoredEvent> found;
    for (query.first(); !query.eof(); query.next()) {
        StoredEvent event;
        event.number = query.value(QStringLiteral("serial")).toLongLong();
        event.workstation = query.text(QStringLiteral("WORKSTATION"));
        event.osUser = query.text(QStringLiteral("OSUSER"));
        event.operatorName = query.text(QStringLiteral("OPERATOR"));
        event.role = query.text(QStringLiteral("DBROLE"));
        event.address = query.text(QStringLiteral("CLIENTADDR"));
        event.kind = query.text(QStringLiteral("KIND"));
        event.ticketNumber = query.text(QStringLiteral("NUMBER"));
        event.table = query.text(QStringLiteral("TABLENAME"));
        // BEFORE and AFTER are stored as text and parsed here into objects.
        event.before = object(query.text(QStringLiteral("BEFORE")));
        event.after = object(query.text(QStringLiteral("AFTER")));
        event.reason = query.text(QStringLiteral("REASON"));
        found.push_back(event);
    }
    query.close();
    return found;
}

qint64 AuditFixture::lastEventNumber()
{
    // coalesce turns the NULL max of an empty trail into 0, so a fresh trail reads 0 and its first
    // event is above it.
    const QStringList last =
        column(QStringLiteral("SELECT coalesce(max(serial), 0) FROM \"AuditEvents\""));
    return last.isEmpty() ? 0 : last.first().toLongLong();
}

QStringList AuditFixture::column(const QString& statement, const QVariantList& values)
{
    kv::SqlQuery query(db().connectionName(), QStringLiteral("auditColumn"));
    query.setSql(statement, values);
    query.open();
    QStringList result;
    for (query.first(); !query.eof(); query.next()) {
        // Only the first column of the current row is kept, as text, so a statement selecting
        // several columns returns just its first.
        result.append(query.valueAt(query.recNo(), 0).toString());
    }
    query.close();
    return result;
}

QString AuditFixture::psql(const QString& statement)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // psql reads the password from PGPASSWORD, so it never stops to prompt.
    environment.insert(QStringLiteral("PGPASSWORD"), server().password);
    process.setProcessEnvironment(environment);
    // -X skips the user's psqlrc, -q and -At print bare unaligned rows without headers, and
    // ON_ERROR_STOP=1 makes a failing statement end psql with a nonzero status.
    process.start(QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                   QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                   server().host, QStringLiteral("-p"), QString::number(server().port),
                   QStringLiteral("-U"), server().user, QStringLiteral("-d"), databaseName(),
                   QStringLiteral("-c"), statement});
    // Waits with no time limit.
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitCode() != 0) {
        // The failure is recorded but the test goes on, and whatever output psql printed is still
        // returned.
        ADD_FAILURE() << "psql: " << process.readAllStandardError().toStdString();
    }
    return output.trimmed();
}

void AuditFixture::tamper(const QStringList& statements)
{
    // ALTER TABLE keeps its lock until the transaction ends, so no other session uses the table
    // while its triggers are off.
    db().inTransaction([&] {
        db().execute(QStringLiteral("ALTER TABLE \"AuditEvents\" DISABLE TRIGGER USER"));
        for (const QString& statement : statements) {
            db().execute(statement);
        }
        db().execute(QStringLiteral("ALTER TABLE \"AuditEvents\" ENABLE TRIGGER USER"));
    });
}

} // namespace kvtest
