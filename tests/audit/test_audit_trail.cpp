/*
 * Checks that the database leaves one audit event for each row change, whether the program made it
 * or it was made directly at the server, and that the trail itself cannot be changed. Each test
 * reads lastEventNumber before acting and compares only events(start), the events added after that
 * number. The AuditTrail fixture seeds one row in each of four tables for the cases to change.
 * Further tests cover rollbacks, the operator and reason the program names, backups and restores,
 * and passwords and their hashes staying out of the trail.
 */
#include "access/password_entry.h"
#include "access/password_hash.h"
#include "access/password_log.h"
#include "access/password_store.h"
#include "audit_fixture.h"
#include "db/audit_recorder.h"
#include "db/audit_schema.h"
#include "db/audit_session.h"
#include "db/crossing_store.h"
#include "db/db_error.h"
#include "db/operator_register.h"
#include "db/table_backup.h"
#include "db/table_restore.h"
#include "support/settings_file.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Seeds incomplete ticket 000007 with first weight 12000, product SAND with stock 10, truck ABC123
// with tare 9000 and client ACME; each test takes its start number after this, so events of the
// seeding are never counted.
class AuditTrail : public kvtest::AuditFixture
{
protected:
    void SetUp() override
    {
        AuditFixture::SetUp();
        db().execute(QStringLiteral(
            "INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\", \"STATUS\", \"FIRSTWGT\", "
            "\"TYPE\") VALUES ('000007', 'ABC123', 'I', '12000', 'Inwards')"));
        db().execute(QStringLiteral("INSERT INTO \"Products\" (\"NAME\", \"INSTOCK\") VALUES "
                                    "('SAND', '10')"));
        db().execute(QStringLiteral("INSERT INTO \"Trucks\" (\"REGO\", \"TARE\") VALUES "
                                    "('ABC123', '9000')"));
        db().execute(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('ACME')"));
    }
};

// One program statement and the single event it must leave. A null before or after, written {},
// means no row on that side, while an empty literal such as CUSTOM1's before means the row exists
// with an empty value; number is empty for tables without a ticket or receipt number.
struct RowChangeCase
{
    const char* name;
    QString statement;
    QString kind;
    QString table;
    QString number;
    // A column and its value in the row before and after; empty when there is no such row.
    QString column;
    QString before;
    QString after;
};

// Built once on first call. The cases run in order against one database, so later ones rely on
// earlier ones: the rename needs GRAVEL added, and the cancel sees the ticket already completed.
const std::vector<RowChangeCase>& rowChangeCases()
{
    static const std::vector<RowChangeCase> cases = {
        {"new ticket",
         QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\", \"REGO\", \"STATUS\", \"TYPE\") "
                        "VALUES ('000008', 'XYZ9', 'C', 'One Pass')"),
         AuditKind::TicketStored,
         QStringLiteral("Tickets"),
         QStringLiteral("000008"),
         QStringLiteral("TYPE"),
         {},
         QStringLiteral("One Pass")},
        {"second weight",
         QStringLiteral("UPDATE \"Tickets\" SET \"STATUS\" = 'C', \"SECONDWGT\" = '30000' "
                        "WHERE \"TICKETNO\" = '000007'"),
         AuditKind::TicketCompleted, QStringLiteral("Tickets"), QStringLiteral("000007"),
         QStringLiteral("STATUS"), QStringLiteral("I"), QStringLiteral("C")},
        {"other ticket change",
         QStringLiteral("UPDATE \"Tickets\" SET \"CUSTOM1\" = 'x' WHERE \"TICKETNO\" = '000007'"),
         AuditKind::TicketChanged, QStringLiteral("Tickets"), QStringLiteral("000007"),
         QStringLiteral("CUSTOM1"), QStringLiteral(""), QStringLiteral("x")},
        {"cancel keeps the whole row",
         QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = '000007'"),
         AuditKind::TicketCancelled,
         QStringLiteral("Tickets"),
         QStringLiteral("000007"),
         QStringLiteral("FIRSTWGT"),
         QStringLiteral("12000"),
         {}},
        {"counter payment line",
         QStringLiteral("INSERT INTO \"Itemtransactions\" (\"Item\", \"Price\", \"Receiptno\") "
                        "VALUES ('BAG', '5.00', '0000000003')"),
         AuditKind::CounterPayment,
         QStringLiteral("Itemtransactions"),
         QStringLiteral("0000000003"),
         QStringLiteral("Price"),
         {},
         QStringLiteral("5.00")},
        {"product added",
         QStringLiteral("INSERT INTO \"Products\" (\"NAME\") VALUES ('GRAVEL')"),
         AuditKind::RegisterRowAdded,
         QStringLiteral("Products"),
         {},
         QStringLiteral("NAME"),
         {},
         QStringLiteral("GRAVEL")},
        {"product renamed",
         QStringLiteral("UPDATE \"Products\" SET \"NAME\" = 'GRAVEL 20' WHERE \"NAME\" = "
                        "'GRAVEL'"),
         AuditKind::RegisterRowChanged,
         QStringLiteral("Products"),
         {},
         QStringLiteral("NAME"),
         QStringLiteral("GRAVEL"),
         QStringLiteral("GRAVEL 20")},
        {"stock moved",
         QStringLiteral("UPDATE \"Products\" SET \"INSTOCK\" = '25' WHERE \"NAME\" = 'SAND'"),
         AuditKind::StockChanged,
         QStringLiteral("Products"),
         {},
         QStringLiteral("INSTOCK"),
         QStringLiteral("10"),
         QStringLiteral("25")},
        {"product deleted",
         QStringLiteral("DELETE FROM \"Products\" WHERE \"NAME\" = 'SAND'"),
         AuditKind::RegisterRowDeleted,
         QStringLiteral("Products"),
         {},
         QStringLiteral("NAME"),
         QStringLiteral("SAND"),
         {}},
        {"truck tare recorded",
         QStringLiteral("UPDATE \"Trucks\" SET \"TARE\" = '9100' WHERE \"REGO\" = 'ABC123'"),
         AuditKind::RegisterRowChanged,
         QStringLiteral("Trucks"),
         {},
         QStringLiteral("TARE"),
         QStringLiteral("9000"),
         QStringLiteral("9100")},
        {"client deleted",
         QStringLiteral("DELETE FROM \"Clients\" WHERE \"NAME\" = 'ACME'"),
         AuditKind::RegisterRowDeleted,
         QStringLiteral("Clients"),
         {},
         QStringLiteral("NAME"),
         QStringLiteral("ACME"),
         {}},
    };
    return cases;
}

TEST_F(AuditTrail, EachRowChangeOfTheProgramIsOneEventWithItsRowsAndWhoMadeIt)
{
    const AuditIdentity here = LocalAuditIdentity();
    // Each statement runs in its own transaction on the program's connection, with no operator
    // set.
    for (const RowChangeCase& change : rowChangeCases()) {
        SCOPED_TRACE(change.name);
        const qint64 start = lastEventNumber();
        db().inTransaction([&] { db().execute(change.statement); });
        const std::vector<kvtest::StoredEvent> added = events(start);
        ASSERT_EQ(added.size(), 1u);
        const kvtest::StoredEvent& event = added.front();
        // The event takes the very next number, so numbers run without gaps.
        EXPECT_EQ(event.number, start + 1);
        EXPECT_EQ(event.kind, change.kind);
        EXPECT_EQ(event.table, change.table);
        EXPECT_EQ(event.ticketNumber, change.number);
        EXPECT_EQ(event.workstation, here.workstation);
        EXPECT_EQ(event.osUser, here.osUser);
        // The role is the database login, while workstation and OS user come from this machine.
        EXPECT_EQ(event.role, server().user);
        EXPECT_EQ(event.operatorName, QString());
        // A side is empty exactly when the case has no row there; isNull, not isEmpty, tells an
        // absent row from an empty value.
        EXPECT_EQ(event.before.isEmpty(), change.before.isNull());
        EXPECT_EQ(event.after.isEmpty(), change.after.isNull());
        if (!change.before.isNull()) {
            EXPECT_EQ(event.before.value(change.column).toString(), change.before);
        }
        if (!change.after.isNull()) {
            EXPECT_EQ(event.after.value(change.column).toString(), change.after);
        }
        // The whole row, its key included.
        EXPECT_TRUE((change.before.isNull() ? event.after : event.before)
                        .contains(QStringLiteral("serial")));
    }
}

TEST_F(AuditTrail, AChangeRolledBackLeavesNoEventAndAnEventRolledBackNoChange)
{
    // A delete of every ticket is rolled back by the thrown error: no event remains and the ticket
    // table still holds its one row.
    const qint64 start = lastEventNumber();
    EXPECT_THROW(db().inTransaction([&] {
        db().execute(QStringLiteral("DELETE FROM \"Tickets\""));
        throw DbError(QStringLiteral("stopped"));
    }),
                 DbError);
    EXPECT_TRUE(events(start).empty());
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM \"Tickets\"")), QStringList{"1"});

    // An event recorded directly in a transaction that fails is rolled back too, so a change and
    // its event commit together or not at all.
    AuditRecorder recorder(db());
    EXPECT_THROW(db().inTransaction([&] {
        recorder.record({AuditKind::TicketReprinted,
                         QStringLiteral("000007"),
                         QStringLiteral("Tickets"),
                         {},
                         {},
                         {}});
        throw DbError(QStringLiteral("stopped"));
    }),
                 DbError);
    EXPECT_TRUE(events(start).empty());
}

TEST_F(AuditTrail, ChangesOutsideTheProgramAreRecordedWithTheRoleAndAddressOnce)
{
    const qint64 start = lastEventNumber();
    // psql works outside the program, with no workstation set; each statement leaves one event
    // with the server's login role and address.
    psql(QStringLiteral("UPDATE \"Tickets\" SET \"FIRSTWGT\" = '2000' WHERE \"TICKETNO\" = "
                        "'000007'"));
    psql(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = '000007'"));
    psql(QStringLiteral("INSERT INTO \"Clients\" (\"NAME\") VALUES ('GHOST')"));
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 3u);
    const QStringList kinds{AuditKind::ChangedOutside, AuditKind::DeletedOutside,
                            AuditKind::AddedOutside};
    for (std::size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(kinds.at(static_cast<qsizetype>(i)).toStdString());
        EXPECT_EQ(added[i].kind, kinds.at(static_cast<qsizetype>(i)));
        EXPECT_EQ(added[i].role, server().user);
        EXPECT_EQ(added[i].address, server().host);
        EXPECT_EQ(added[i].workstation, QString());
    }
    EXPECT_EQ(added[0].ticketNumber, QStringLiteral("000007"));
    EXPECT_EQ(added[0].before.value(QStringLiteral("FIRSTWGT")).toString(),
              QStringLiteral("12000"));
    EXPECT_EQ(added[0].after.value(QStringLiteral("FIRSTWGT")).toString(), QStringLiteral("2000"));
    // The delete's before row shows 2000, the value the outside update left.
    EXPECT_EQ(added[1].before.value(QStringLiteral("FIRSTWGT")).toString(), QStringLiteral("2000"));
    EXPECT_TRUE(added[1].after.isEmpty());
    EXPECT_EQ(added[2].table, QStringLiteral("Clients"));

    // Truncating the two clients, ACME and GHOST, is one EmptiedOutside event for the table, not
    // one per row.
    psql(QStringLiteral("TRUNCATE \"Clients\""));
    const std::vector<kvtest::StoredEvent> emptied = events(start + 3);
    ASSERT_EQ(emptied.size(), 1u);
    EXPECT_EQ(emptied.front().kind, AuditKind::EmptiedOutside);
    EXPECT_EQ(emptied.front().table, QStringLiteral("Clients"));
}

TEST_F(AuditTrail, CrossingsChangedOutsideTheProgramAreRecordedAndThoseOfTheProgramAreNot)
{
    const qint64 start = lastEventNumber();
    // Crossings written through CrossingStore, a ticket's link included, add no events.
    CrossingStore store(db());
    const QDateTime started(QDate(2026, 12, 10), QTime(9, 0));
    const qint64 unweighed = store.insertEnded(1, QStringLiteral("bridge-pc"), started,
                                               started.addSecs(50), 28000, 28000, false);
    const qint64 weighed = store.insertEnded(1, QStringLiteral("bridge-pc"), started.addSecs(600),
                                             started.addSecs(660), 31000, 31000, false);
    store.linkTicket(weighed, QStringLiteral("000009"), started.addSecs(630));
    EXPECT_TRUE(events(start).empty());

    // Someone at the server hides the unweighed crossing and a ticket's link.
    psql(QStringLiteral("DELETE FROM \"Crossings\" WHERE \"CROSSINGNO\" = %1").arg(unweighed));
    // The outside delete carries the crossing's whole row, its highest weight of 28000 included,
    // and the truncate gives one event for the link table.
    psql(QStringLiteral("TRUNCATE \"CrossingTickets\""));
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].kind, AuditKind::DeletedOutside);
    EXPECT_EQ(added[0].table, QStringLiteral("Crossings"));
    EXPECT_EQ(added[0].before.value(QStringLiteral("HIGHESTWEIGHT")).toInt(), 28000);
    EXPECT_EQ(added[1].kind, AuditKind::EmptiedOutside);
    EXPECT_EQ(added[1].table, QStringLiteral("CrossingTickets"));
}

TEST_F(AuditTrail, OperatorsChangedOutsideTheProgramAreRecordedWithoutTheirHash)
{
    // Olga is added through the program; only the outside changes after start are checked.
    OperatorRegister(db()).add(
        {QStringLiteral("Olga"), HashPassword(QStringLiteral("o1")), AccessLevel::Operator, true});
    const qint64 start = lastEventNumber();
    // Someone at the server makes himself a Manager with a password he knows.
    psql(QStringLiteral("UPDATE \"Operators\" SET \"LEVEL\" = 'Manager', \"PASSWORDHASH\" = "
                        "'forged' WHERE \"NAME\" = 'Olga'"));
    psql(QStringLiteral("DELETE FROM \"Operators\""));
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].kind, AuditKind::ChangedOutside);
    EXPECT_EQ(added[0].table, QStringLiteral("Operators"));
    EXPECT_EQ(added[0].role, server().user);
    EXPECT_EQ(added[0].before.value(QStringLiteral("LEVEL")).toString(),
              QStringLiteral("Operator"));
    EXPECT_EQ(added[0].after.value(QStringLiteral("LEVEL")).toString(), QStringLiteral("Manager"));
    // The hash change is kept out of both rows; the event names it only in its reason.
    EXPECT_EQ(added[0].reason, QStringLiteral("password changed"));
    EXPECT_EQ(added[1].kind, AuditKind::DeletedOutside);
    // Neither the update nor the delete carries the hash column on either side.
    for (const kvtest::StoredEvent& event : added) {
        EXPECT_FALSE(event.before.contains(QStringLiteral("PASSWORDHASH")));
        EXPECT_FALSE(event.after.contains(QStringLiteral("PASSWORDHASH")));
    }
}

TEST_F(AuditTrail, EventsOfTheProgramNameTheOperatorWhoActedAndTheReason)
{
    // Sets ann as the operator for events on this connection until it is cleared at the end of the
    // test.
    SetAuditOperator(db().connectionName(), QStringLiteral("ann"));
    const qint64 start = lastEventNumber();
    AuditRecorder recorder(db());
    db().inTransaction([&] {
        recorder.record({AuditKind::TicketReprinted,
                         QStringLiteral("000007"),
                         QStringLiteral("Tickets"),
                         {},
                         {},
                         {}});
    });
    db().inTransaction([&] {
        // actFor names bob and a reason for this transaction only: the cancel is bob's with his
        // reason, and the tare change that follows is ann's again with no reason.
        recorder.actFor(QStringLiteral("bob"), QStringLiteral("wrong truck"));
        db().execute(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = '000007'"));
    });
    // The stand-in signed in for one action only.
    db().inTransaction([&] {
        db().execute(QStringLiteral("UPDATE \"Trucks\" SET \"TARE\" = '1' WHERE \"REGO\" = "
                                    "'ABC123'"));
    });
    // Clearing the operator leaves the connection without one for any later use.
    SetAuditOperator(db().connectionName(), QString());
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].kind, AuditKind::TicketReprinted);
    EXPECT_EQ(added[0].operatorName, QStringLiteral("ann"));
    EXPECT_EQ(added[1].kind, AuditKind::TicketCancelled);
    EXPECT_EQ(added[1].operatorName, QStringLiteral("bob"));
    EXPECT_EQ(added[1].reason, QStringLiteral("wrong truck"));
    EXPECT_EQ(added[2].operatorName, QStringLiteral("ann"));
    EXPECT_EQ(added[2].reason, QString());
}

TEST_F(AuditTrail, EventsCannotBeChangedOrRemoved)
{
    db().inTransaction(
        [&] { db().execute(QStringLiteral("UPDATE \"Trucks\" SET \"TARE\" = '1'")); });
    const qint64 count = lastEventNumber();
    // At least one event must exist, so the attempted delete and truncate have something to
    // remove.
    ASSERT_GT(count, 0);
    for (const QString& statement :
         {QStringLiteral("UPDATE \"AuditEvents\" SET \"KIND\" = 'nothing'"),
          QStringLiteral("DELETE FROM \"AuditEvents\""),
          QStringLiteral("TRUNCATE \"AuditEvents\"")}) {
        SCOPED_TRACE(statement.toStdString());
        // Each statement fails with DbError and leaves the trail untouched.
        EXPECT_THROW(db().execute(statement), DbError);
    }
    EXPECT_EQ(lastEventNumber(), count);
    // No row was removed: the count still equals the last number.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM \"AuditEvents\"")),
              QStringList{QString::number(count)});
}

} // namespace

namespace {

TEST_F(AuditTrail, ABackupIsOneEventAndARestoreOneEventInPlaceOfItsRows)
{
    // Every table is backed up into a temporary folder, removed when the test ends.
    QTemporaryDir folder;
    const qint64 start = lastEventNumber();
    const BackupReport backup = BackupTablesToFolder(db(), folder.path());
    ASSERT_FALSE(backup.failed());
    // The audit trail stays out of the files: it is never restored.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("AuditEvents.bak"))));
    std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::BackupWritten);
    // The one backup event lists the folder and the tables written.
    EXPECT_EQ(added[0].after.value(QStringLiteral("folder")).toString(), folder.path());
    EXPECT_TRUE(added[0].after.value(QStringLiteral("written")).toString().contains("Tickets"));

    // Adds ticket 000009 so the restore has something to undo.
    db().inTransaction([&] {
        db().execute(QStringLiteral("INSERT INTO \"Tickets\" (\"TICKETNO\") VALUES ('000009')"));
    });
    const qint64 beforeRestore = lastEventNumber();
    // Restoring Tickets.bak puts back the one backed-up row, 000007, dropping 000009; a single
    // TableRestored event with the row count stands for all the row changes.
    const RestoreReport restored =
        RestoreTableFromFile(db(), folder.filePath(QStringLiteral("Tickets.bak")));
    EXPECT_EQ(restored.rows, 1);
    added = events(beforeRestore);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::TableRestored);
    EXPECT_EQ(added[0].table, QStringLiteral("Tickets"));
    EXPECT_EQ(added[0].after.value(QStringLiteral("rows")).toString(), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("SELECT \"TICKETNO\" FROM \"Tickets\"")),
              QStringList{QStringLiteral("000007")});

    // A restore of the audit trail itself is refused and changes nothing.
    const QString file = folder.filePath(QStringLiteral("AuditEvents.bak"));
    // The Trucks file copied under the audit trail's file name must be refused, adding no event.
    QFile::copy(folder.filePath(QStringLiteral("Trucks.bak")), file);
    const qint64 count = lastEventNumber();
    EXPECT_ANY_THROW(RestoreTableFromFile(db(), file));
    EXPECT_EQ(lastEventNumber(), count);
}

// Marking a transaction as a restore does not hide changes without the restore's event.
TEST_F(AuditTrail, ARowChangeCannotPassForARestore)
{
    const qint64 start = lastEventNumber();
    // Sets the restore marker for this transaction only, set_config's third argument making it
    // local, then deletes every ticket outside the program; one DeletedOutside event results.
    psql(QStringLiteral("BEGIN; SELECT set_config('kelvamoran.restored', '1', true); DELETE FROM "
                        "\"Tickets\"; COMMIT"));
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::DeletedOutside);
}

} // namespace

namespace {

// A new password is recorded as set, with its kind only.
TEST_F(AuditTrail, ASupervisorPasswordSetIsRecordedWithoutThePassword)
{
    kvtest::SettingsFile settings;
    // Supervisor starts with NoPassword stored.
    ASSERT_TRUE(StorePassword(QStringLiteral("Supervisor"), NoPassword));
    PasswordLog log(db());
    const qint64 start = lastEventNumber();
    // Sets the Supervisor password with an empty current one and the new one typed twice; the
    // answer's message is printed if the entry would stay open.
    const PasswordEntry::Answer answer =
        PasswordEntry(QStringLiteral("Set"), QStringLiteral("Supervisor"), &log)
            .confirm(QString(), QStringLiteral("Q7wert"), QStringLiteral("Q7wert"));
    EXPECT_TRUE(answer.close) << answer.message.toStdString();
    const std::vector<kvtest::StoredEvent> added = events(start);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].kind, AuditKind::SupervisorPasswordSet);
    EXPECT_EQ(added[0].after.value(QStringLiteral("kind")).toString(),
              QStringLiteral("Supervisor"));
    // The stored form of the password must exist, so searching every event for it tests something.
    const QString stored = StoredPassword(QStringLiteral("Supervisor")).value_or(QString());
    ASSERT_FALSE(stored.isEmpty());
    // Joins before, after, reason and kind of every event in the trail; neither the typed password
    // nor its stored form may appear in any of them.
    const QStringList everything = column(QStringLiteral(
        "SELECT concat_ws(' ', \"BEFORE\", \"AFTER\", \"REASON\", \"KIND\") FROM \"AuditEvents\""));
    for (const QString& event : everything) {
        EXPECT_FALSE(event.contains(QLatin1String("Q7wert")));
        EXPECT_FALSE(event.contains(stored));
    }
}

} // namespace
