// The ticket store's events: what each save, completion, cancel and reprint
// leaves in the audit trail, and numbers of cancelled tickets never used again.
#include "audit_fixture.h"
#include "db/audit_chain.h"
#include "db/audit_schema.h"
#include "db/db_error.h"
#include "tickets/ticket_fixture.h"
#include "tickets/ticket_store.h"

#include <QCoreApplication>
#include <QJsonDocument>

using namespace kv;

namespace {

// Builds the ticket store on first use and keeps it for the rest of the test, so numbering carries
// on from case to case.
class AuditTickets : public kvtest::AuditFixture
{
protected:
    TicketStore& store()
    {
        if (!m_store) {
            m_store = std::make_unique<TicketStore>(db());
        }
        return *m_store;
    }
    // Saves through the shared store with true as the second argument and a callback that ignores
    // the printout, returning the store's outcome.
    SaveOutcome save(const TicketForm& form)
    {
        return store().save(form, true, [](const TicketPrintout&) {});
    }

private:
    std::unique_ptr<TicketStore> m_store;
};

// One way of saving a ticket and what it should leave in the trail.
struct SaveCase
{
    const char* name;
    QString weighType;
    bool manual;
    bool overridden;
    QStringList kinds; // the events of the save, in order
};

TEST_F(AuditTickets, EachSaveIsRecordedWithItsWeighingAndWhatWasTypedByHand)
{
    // A product row with stock exists before the cases run; only the stock case sets direction I,
    // and only it expects a StockChanged event.
    db().execute(QStringLiteral("INSERT INTO \"Products\" (\"NAME\", \"INSTOCK\") VALUES "
                                "('Clean Fill', '100')"));
    const std::vector<SaveCase> cases = {
        {"one pass", QStringLiteral("COMPLETE"), false, false, {AuditKind::TicketStored}},
        {"one pass with stock",
         QStringLiteral("COMPLETE"),
         false,
         false,
         {AuditKind::TicketStored, AuditKind::StockChanged}},
        {"weighed by hand",
         QStringLiteral("GROSS ONLY"),
         true,
         false,
         {AuditKind::ManualWeighing, AuditKind::TicketStored}},
        {"price typed over",
         QStringLiteral("TARE ONLY"),
         false,
         true,
         {AuditKind::PriceOverridden, AuditKind::TicketStored}},
        {"first of two passes",
         QStringLiteral("CYCLE MASS"),
         false,
         false,
         {AuditKind::TicketStored}},
    };
    for (const SaveCase& saveCase : cases) {
        SCOPED_TRACE(saveCase.name);
        TicketForm form = kvtest::SampleForm();
        // Each case takes the next free number, so the five saves never share a ticket; the number
        // is empty if none is offered.
        form.ticketNo = store().nextTicketNo().value_or(QString());
        form.weighType = saveCase.weighType;
        form.direction =
            saveCase.kinds.contains(AuditKind::StockChanged) ? QStringLiteral("I") : QString();
        form.manualWeighing = saveCase.manual;
        form.liveWeight = QStringLiteral("+031990");
        form.priceOverridden = saveCase.overridden;
        form.priceBox = QStringLiteral("$ 99.00");
        // Events after this number are exactly those the save adds.
        const qint64 start = lastEventNumber();
        const SaveOutcome outcome = save(form);
        const std::vector<kvtest::StoredEvent> added = events(start);
        QStringList kinds;
        for (const kvtest::StoredEvent& event : added) {
            kinds.append(event.kind);
            // Only events on the Tickets table carry the saved ticket's number; an event on any
            // other table carries none.
            EXPECT_EQ(event.ticketNumber,
                      event.table == QLatin1String("Tickets") ? outcome.ticketNo : QString());
        }
        EXPECT_EQ(kinds, saveCase.kinds);
        // The stored ticket's event is found by kind, since manual and price events come before
        // it.
        const auto stored = std::find_if(added.begin(), added.end(), [](const auto& event) {
            return event.kind == AuditKind::TicketStored;
        });
        ASSERT_NE(stored, added.end());
        // The row exactly as stored, its kind of weighing included.
        EXPECT_EQ(stored->after,
                  QJsonDocument::fromJson(
                      column(QStringLiteral("SELECT to_jsonb(t)::text FROM \"Tickets\" t WHERE "
                                            "\"TICKETNO\" = ?"),
                             {outcome.ticketNo})
                          .value(0)
                          .toUtf8())
                      .object());
        // A new row has nothing before it.
        EXPECT_TRUE(stored->before.isEmpty());
        // The hand-weighing event is written first, so it is added.front(); it keeps both the
        // gross saved and the live weight the scale showed.
        if (saveCase.manual) {
            EXPECT_EQ(added.front().after.value(QStringLiteral("gross")).toString(),
                      QStringLiteral("32000"));
            EXPECT_EQ(added.front().after.value(QStringLiteral("liveWeight")).toString(),
                      QStringLiteral("+031990"));
        }
        if (saveCase.overridden) {
            // Likewise the override event comes first and holds the price box as typed.
            EXPECT_EQ(added.front().after.value(QStringLiteral("price")).toString(),
                      QStringLiteral("$ 99.00"));
        }
    }
}

TEST_F(AuditTickets, CompletionCancelAndReprintAreRecordedAndACancelledNumberIsNeverReused)
{
    // The first form, a cycle weighing with no number typed, is stored as 000001; saving 000001
    // again in Complete Ticket mode completes it.
    TicketForm first = kvtest::SampleForm();
    first.weighType = QStringLiteral("CYCLE WEIGH");
    save(first);
    TicketForm second = kvtest::SampleForm();
    second.ticketNo = QStringLiteral("000001");
    second.ticketMode = QStringLiteral("Complete Ticket");
    second.weighType = QStringLiteral("COMPLETE");
    const qint64 start = lastEventNumber();
    save(second);
    std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::TicketCompleted);
    EXPECT_EQ(added[0].before.value(QStringLiteral("STATUS")).toString(), QStringLiteral("I"));
    EXPECT_EQ(added[0].after.value(QStringLiteral("STATUS")).toString(), QStringLiteral("C"));

    store().recordReprint(*store().find(QStringLiteral("000001")));
    // events(start + 1) skips the completion and begins with the reprint.
    EXPECT_EQ(events(start + 1).at(0).kind, AuditKind::TicketReprinted);
    EXPECT_EQ(events(start + 1).at(0).ticketNumber, QStringLiteral("000001"));

    EXPECT_TRUE(store().cancel(QStringLiteral("000001")));
    added = events(start + 2);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::TicketCancelled);
    // The cancel event keeps the whole row, its second weight of 32000 included.
    EXPECT_EQ(added[0].before.value(QStringLiteral("REGO")).toString(), QStringLiteral("ABC123"));
    EXPECT_EQ(added[0].before.value(QStringLiteral("SECONDWGT")).toString(),
              QStringLiteral("32000"));

    // The highest number was cancelled: the next one goes past it, and the
    // number typed again is stored under the next free one.
    EXPECT_EQ(store().nextTicketNo(), QStringLiteral("000002"));
    // Typing the cancelled 000001 again stores the ticket as 000002; numberTaken reports the
    // number typed and nextTicketNo the one after.
    TicketForm again = kvtest::SampleForm();
    again.ticketNo = QStringLiteral("000001");
    const SaveOutcome outcome = save(again);
    EXPECT_EQ(outcome.ticketNo, QStringLiteral("000002"));
    EXPECT_EQ(outcome.numberTaken, QStringLiteral("000001"));
    EXPECT_EQ(outcome.nextTicketNo, QStringLiteral("000003"));
    // Deleted outside the program counts as well.
    psql(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = '000002'"));
    // Deleting 000002 at the server leaves the next number at 000003; the freed number is not
    // offered again.
    EXPECT_EQ(store().nextTicketNo(), QStringLiteral("000003"));
    TicketForm typed = kvtest::SampleForm();
    typed.ticketNo = QStringLiteral("000003");
    // Typing the free number 000003 stores it and moves the next number on to 000004.
    EXPECT_EQ(save(typed).nextTicketNo, QStringLiteral("000004"));

    // The chain over every event added here still verifies.
    EXPECT_TRUE(VerifyAuditChain(db()).intact);
}

} // namespace

namespace {

// A workstation's role that may change the site's tables but owns nothing:
// it numbers, saves and cancels tickets, and may add events but never change them.
TEST_F(AuditTickets, AWorkstationRoleAddsEventsButCannotChangeThem)
{
    // The role's name carries the process id so runs on one server don't clash, and any left-over
    // role of that name is dropped first.
    const QString role = QStringLiteral("kvdesk_%1").arg(QCoreApplication::applicationPid());
    admin().execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    admin().execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Desk4free'").arg(role));
    // Roles are created through admin(); table rights are granted through the test's own
    // connection.
    db().execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                "public TO %1")
                     .arg(role));
    // Rights on the audit trail are taken back after the grant on all tables, leaving the role
    // none there; its saves must still leave events.
    db().execute(QStringLiteral("REVOKE ALL ON \"AuditEvents\" FROM %1").arg(role));
    // Sequence usage lets the role's inserts draw serials.
    db().execute(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role));
    {
        // The desk connection lives in this block so it is closed before the role is dropped; it
        // logs in to the test database as the new role.
        ConnectionParameters parameters = server().parameters(databaseName());
        parameters.userName = role;
        parameters.password = QStringLiteral("Desk4free");
        Database desk(QStringLiteral("desk"));
        desk.open(parameters);
        TicketStore store(desk);
        TicketForm form = kvtest::SampleForm();
        EXPECT_EQ(store.save(form, false, [](const TicketPrintout&) {}).ticketNo,
                  QStringLiteral("000001"));
        EXPECT_TRUE(store.cancel(QStringLiteral("000001")));
        EXPECT_EQ(store.nextTicketNo(), QStringLiteral("000002"));
        // Updating, deleting or inserting events directly each fails with DbError for this role.
        for (const QString& statement :
             {QStringLiteral("UPDATE \"AuditEvents\" SET \"KIND\" = ''"),
              QStringLiteral("DELETE FROM \"AuditEvents\""),
              QStringLiteral("INSERT INTO \"AuditEvents\" (serial, \"AT\") VALUES (99, now())")}) {
            SCOPED_TRACE(statement.toStdString());
            EXPECT_THROW(desk.execute(statement), DbError);
        }
    }
    const std::vector<kvtest::StoredEvent> all = events();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2].kind, AuditKind::TicketStored);
    EXPECT_EQ(all.back().kind, AuditKind::TicketCancelled);
    // The cancel event names the workstation role that made it.
    EXPECT_EQ(all.back().role, role);
    EXPECT_TRUE(VerifyAuditChain(db()).intact);
    // DROP OWNED BY clears the role's grants in this database first, since a role still holding
    // privileges cannot be dropped.
    db().execute(QStringLiteral("DROP OWNED BY %1").arg(role));
    admin().execute(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
