// Reading the audit trail back: the filters of the audit window, its pages,
// and the lists of kinds and operators, against events of real ticket changes.
#include "audit_history.h"
#include "db/audit_event_query.h"
#include "db/audit_schema.h"
#include "db/audit_session.h"

using namespace kv;

namespace {

// Adds two helpers to the history fixture: one turns read rows into comparable text lines, the
// other builds a date window counted back from today().
class AuditEventQueryTest : public kvtest::AuditHistory
{
protected:
    // "serial kind number operator" of each event, as read.
    static QStringList summary(const std::vector<AuditEventRow>& rows)
    {
        // Each line is serial, kind, ticket number and operator joined by spaces; trimmed() drops
        // the trailing space an empty operator leaves, so the changed-outside event 4 reads "4
        // <kind> 000002" with nothing after the number.
        QStringList lines;
        for (const AuditEventRow& row : rows) {
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(row.serial)
                         .arg(row.kind, row.number, row.operatorName)
                         .trimmed();
        }
        return lines;
    }
    // Both bounds count whole days back from today(): days(3, 0) spans three days ago through
    // today, days(1, 1) is yesterday alone, and days(0, 3) puts from after to. Kind, operator and
    // number stay at their defaults.
    AuditEventFilter days(int fromDaysAgo, int toDaysAgo) const
    {
        AuditEventFilter filter;
        filter.from = today().addDays(-fromDaysAgo);
        filter.to = today().addDays(-toDaysAgo);
        return filter;
    }
};

// One filter and the lines it must read; name goes into SCOPED_TRACE so a failure says which case
// broke.
struct FilterCase
{
    const char* name;
    AuditEventFilter filter;
    QStringList expected; // newest first
};

const QString Stored = AuditKind::TicketStored;
const QString Cancelled = AuditKind::TicketCancelled;
const QString Outside = AuditKind::ChangedOutside;

TEST_F(AuditEventQueryTest, EachFilterReadsItsEventsNewestFirst)
{
    makeHistory();
    // Takes the filter by value and sets the three text filters; an empty QString, written {},
    // leaves that field unfiltered, as the one-kind case shows by still reading bob's event.
    const auto with = [](AuditEventFilter filter, const QString& kind, const QString& operatorName,
                         const QString& number) {
        filter.kind = kind;
        filter.operatorName = operatorName;
        filter.number = number;
        return filter;
    };
    const QString all3 = QStringLiteral("5 ticket stored 000003 ann");
    // Read together, the cases fix the history: event 1 three days ago, events 2 and 3 yesterday,
    // events 4 and 5 today, nothing two days ago, and event 4 without an operator. A kind holding
    // quote characters matches nothing, so it is compared as a value.
    const std::vector<FilterCase> cases = {
        {"today", days(0, 0), {all3, QStringLiteral("4 %1 000002").arg(Outside)}},
        {"every day",
         days(3, 0),
         {all3, QStringLiteral("4 %1 000002").arg(Outside),
          QStringLiteral("3 ticket cancelled 000001 bob"),
          QStringLiteral("2 ticket stored 000002 bob"),
          QStringLiteral("1 ticket stored 000001 ann")}},
        {"yesterday from its first to its last moment",
         days(1, 1),
         {QStringLiteral("3 ticket cancelled 000001 bob"),
          QStringLiteral("2 ticket stored 000002 bob")}},
        {"a day without events", days(2, 2), {}},
        {"three days ago alone", days(3, 3), {QStringLiteral("1 ticket stored 000001 ann")}},
        {"the days the wrong way round", days(0, 3), {}},
        {"one kind",
         with(days(3, 0), Cancelled, {}, {}),
         {QStringLiteral("3 ticket cancelled 000001 bob")}},
        {"one operator",
         with(days(3, 0), {}, QStringLiteral("bob"), {}),
         {QStringLiteral("3 ticket cancelled 000001 bob"),
          QStringLiteral("2 ticket stored 000002 bob")}},
        {"an operator's name is exact", with(days(3, 0), {}, QStringLiteral("Bob"), {}), {}},
        {"one ticket",
         with(days(3, 0), {}, {}, QStringLiteral("000001")),
         {QStringLiteral("3 ticket cancelled 000001 bob"),
          QStringLiteral("1 ticket stored 000001 ann")}},
        {"a ticket number is exact", with(days(3, 0), {}, {}, QStringLiteral("00000")), {}},
        {"kind and operator",
         with(days(3, 0), Stored, QStringLiteral("ann"), {}),
         {all3, QStringLiteral("1 ticket stored 000001 ann")}},
        {"kind, operator and days", with(days(1, 0), Stored, QStringLiteral("ann"), {}), {all3}},
        {"kind and ticket",
         with(days(3, 0), Stored, {}, QStringLiteral("000002")),
         {QStringLiteral("2 ticket stored 000002 bob")}},
        {"a value is never part of the statement",
         with(days(3, 0), QStringLiteral("x' OR ''='"), {}, {}),
         {}},
    };
    const AuditEventQuery query(db());
    for (const FilterCase& filterCase : cases) {
        SCOPED_TRACE(filterCase.name);
        // A page of 100 holds all five events, so only filtering and order are tested here.
        EXPECT_EQ(summary(query.page(filterCase.filter, 100)), filterCase.expected);
    }
}

TEST_F(AuditEventQueryTest, AnEventShowsItsTimeOnTheServersCalendarAndItsRows)
{
    makeHistory();
    const AuditEventQuery query(db());
    // Yesterday's two events sit on the day's first and last second, so both bounds of a one-day
    // window are inclusive.
    const std::vector<AuditEventRow> rows = query.page(days(1, 1), 100);
    ASSERT_EQ(rows.size(), 2u);
    const QString yesterday = today().addDays(-1).toString(Qt::ISODate);
    // Times read as the ISO date, a space and the time of day, with no offset; newest first puts
    // 23:59:59 at index 0.
    EXPECT_EQ(rows[0].time, yesterday + QStringLiteral(" 23:59:59"));
    EXPECT_EQ(rows[1].time, yesterday + QStringLiteral(" 00:00:00"));
    // The cancelled ticket's whole row is kept; nothing comes after it.
    EXPECT_EQ(rows[0].table, QStringLiteral("Tickets"));
    EXPECT_TRUE(rows[0].before.contains(QStringLiteral("\"REGO\": \"ABC123\"")))
        << rows[0].before.toStdString();
    EXPECT_TRUE(rows[0].after.isEmpty());
    // The event was written through this process's own connection, so it carries the local
    // workstation and OS user.
    EXPECT_EQ(rows[0].workstation, LocalAuditIdentity().workstation);
    EXPECT_EQ(rows[0].osUser, LocalAuditIdentity().osUser);
}

TEST_F(AuditEventQueryTest, DaysAndOrderFollowTheServersClockAcrossASummerTimeChange)
{
    // A server in Berlin: on 25 October 2026 the clocks go back from 03:00 to 02:00.
    db().execute(QStringLiteral("SET TIME ZONE 'Europe/Berlin'"));
    for (int i = 0; i < 4; ++i) {
        storeTicket(QStringLiteral("ann"));
    }
    // Event 1 lies half an hour before the day; event 2 at 02:30+02 is 00:30 UTC and event 3 at
    // 02:10+01 is 01:10 UTC, so 3 is newer though its clock reads earlier.
    moveEvent(1, QStringLiteral("'2026-10-24 23:30:00+02'::timestamptz"));
    moveEvent(2, QStringLiteral("'2026-10-25 02:30:00+02'::timestamptz"));
    moveEvent(3, QStringLiteral("'2026-10-25 02:10:00+01'::timestamptz"));
    moveEvent(4, QStringLiteral("'2026-10-25 23:59:59+01'::timestamptz"));
    AuditEventFilter day;
    day.from = QDate(2026, 10, 25);
    day.to = day.from;
    const std::vector<AuditEventRow> rows = AuditEventQuery(db()).page(day, 100);
    QStringList shown;
    for (const AuditEventRow& row : rows) {
        shown << QStringLiteral("%1 %2").arg(row.serial).arg(row.time);
    }
    // 02:10 in winter time came forty minutes after 02:30 in summer time.
    EXPECT_EQ(shown, (QStringList{"4 2026-10-25 23:59:59", "3 2026-10-25 02:10:00",
                                  "2 2026-10-25 02:30:00"}));
}

TEST_F(AuditEventQueryTest, PagesFollowEachOtherWithoutGapOrRepeatEvenAtOneMoment)
{
    makeHistory();
    const AuditEventQuery query(db());
    // Reads every page of the given size, passing the last row read as the cursor for the next,
    // and stops at the first empty page.
    const auto pages = [&](int size) {
        std::vector<AuditEventRow> all;
        std::vector<AuditEventRow> page = query.page(days(3, 0), size);
        while (!page.empty()) {
            all.insert(all.end(), page.begin(), page.end());
            const AuditEventRow last = page.back();
            page = query.page(days(3, 0), size, &last);
        }
        return summary(all);
    };
    const QStringList whole = summary(query.page(days(3, 0), 100));
    ASSERT_EQ(whole.size(), 5);
    // Sizes 1 and 5 divide the five events evenly; 2 and 4 leave a short last page.
    for (int size : {1, 2, 4, 5}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(pages(size), whole);
    }
    // Events of one moment come by number, highest first.
    for (qint64 serial = 1; serial <= 5; ++serial) {
        // All five events now share one instant, so only the serial can keep a page boundary from
        // skipping or repeating an event.
        moveEvent(serial, QStringLiteral("current_date + time '08:00'"));
    }
    QStringList numbers;
    for (const QString& line : pages(2)) {
        numbers << line.section(QLatin1Char(' '), 0, 0);
    }
    EXPECT_EQ(numbers, (QStringList{"5", "4", "3", "2", "1"}));
}

TEST_F(AuditEventQueryTest, KindsAndOperatorsAreThoseThatOccur)
{
    const AuditEventQuery query(db());
    // Both lists are read at call time: the same query object sees the events makeHistory adds
    // afterwards.
    EXPECT_TRUE(query.kinds().isEmpty());
    EXPECT_TRUE(query.operators().isEmpty());
    makeHistory();
    // Each kind and operator appears once though three events are stored tickets, and the event
    // without an operator adds no empty entry.
    EXPECT_EQ(query.kinds(), (QStringList{Outside, Cancelled, Stored}));
    EXPECT_EQ(query.operators(), (QStringList{"ann", "bob"}));
}

} // namespace
