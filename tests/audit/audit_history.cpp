/*
 * Builds the five-event audit history described for AuditHistory from real ticket saves, a cancel
 * and an edit made outside the program, then moves the first three events back in time. The ticket
 * store is made on first use over the fixture's connection and released in TearDown before the
 * fixture's own teardown. Saves and the cancel set the audit operator on the connection for their
 * call and clear it afterwards.
 */
#include "audit_history.h"

#include "db/audit_session.h"
#include "tickets/ticket_fixture.h"
#include "tickets/ticket_store.h"

namespace kvtest {

AuditHistory::AuditHistory() = default;
AuditHistory::~AuditHistory() = default;

void AuditHistory::TearDown()
{
    // The store was built over db(), so it is released before the fixture tears the database down.
    m_store.reset();
    AuditFixture::TearDown();
}

kv::TicketStore& AuditHistory::store()
{
    if (!m_store) {
        m_store = std::make_unique<kv::TicketStore>(db());
    }
    return *m_store;
}

QString AuditHistory::storeTicket(const QString& operatorName)
{
    // Cleared again after the save, so later events on this connection carry no operator unless
    // one is set.
    kv::SetAuditOperator(db().connectionName(), operatorName);
    kv::TicketForm form = SampleForm();
    form.ticketNo = store().nextTicketNo().value_or(QString());
    // The print callback ignores the printout; only the returned ticket number is used.
    const QString number = store().save(form, false, [](const kv::TicketPrintout&) {}).ticketNo;
    kv::SetAuditOperator(db().connectionName(), QString());
    return number;
}

void AuditHistory::moveEvent(qint64 serial, const QString& moment)
{
    db().inTransaction([&] {
        db().execute(QStringLiteral("ALTER TABLE \"AuditEvents\" DISABLE TRIGGER USER"));
        // The moment is pasted into the SQL as an expression, so it can use current_date; only the
        // serial is bound.
        db().execute(
            QStringLiteral("UPDATE \"AuditEvents\" SET \"AT\" = %1 WHERE serial = ?").arg(moment),
            {serial});
        db().execute(QStringLiteral("ALTER TABLE \"AuditEvents\" ENABLE TRIGGER USER"));
    });
}

void AuditHistory::makeHistory()
{
    // The server's date, not the client's, so the day boundaries below follow the server's
    // calendar.
    m_today = QDate::fromString(column(QStringLiteral("SELECT current_date::text")).value(0),
                                Qt::ISODate);
    ASSERT_TRUE(m_today.isValid());
    // The trail must start empty so the events get numbers 1 to 5 as listed for the class.
    ASSERT_EQ(lastEventNumber(), 0);
    ASSERT_EQ(storeTicket(QStringLiteral("ann")), QStringLiteral("000001"));
    ASSERT_EQ(storeTicket(QStringLiteral("bob")), QStringLiteral("000002"));
    kv::SetAuditOperator(db().connectionName(), QStringLiteral("bob"));
    ASSERT_TRUE(store().cancel(QStringLiteral("000001")));
    kv::SetAuditOperator(db().connectionName(), QString());
    // A separate psql session with no operator makes event 4.
    psql(QStringLiteral("UPDATE \"Tickets\" SET \"REGO\" = 'XYZ789' WHERE \"TICKETNO\" = "
                        "'000002'"));
    ASSERT_EQ(storeTicket(QStringLiteral("ann")), QStringLiteral("000003"));
    ASSERT_EQ(lastEventNumber(), 5);
    // Event 1 at noon three days ago, event 2 at the first instant of yesterday, event 3 one
    // microsecond before today began, so yesterday is bounded at both ends.
    moveEvent(1, QStringLiteral("(current_date - 3) + time '12:00'"));
    moveEvent(2, QStringLiteral("(current_date - 1)::timestamptz"));
    moveEvent(3, QStringLiteral("current_date::timestamptz - interval '1 microsecond'"));
}

} // namespace kvtest
