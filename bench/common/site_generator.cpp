/*
 * Builds and reuses synthetic weighbridge sites for the benchmarks. OpenSite keeps a database
 * whose ticket count fits. Otherwise it recreates the database, lays down the schema and calls
 * FillSite, which inserts every row server-side with the audit triggers off. Either way the ticket
 * list indexes are added last. TicketDate gives the same day layout the ticket SQL uses, and
 * SiteSizes reads which sizes to run.
 */
#include "site_generator.h"

#include "bench_server.h"
#include "db/audit_schema.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/list_index_builder.h"
#include "db/list_indexes.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "db/sql_query.h"

#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace kvbench {

namespace {

// Must match the SQL's / 200 and 216-second step: 200 tickets 216 s apart run from 06:00 to
// 17:56:24.
constexpr int TicketsPerDay = 200;
const QDate LastDay(2026, 12, 31);

int ticketCount(kv::Database& db)
{
    kv::SqlQuery count(db.connectionName(), QStringLiteral("count"));
    count.setSql(QStringLiteral("SELECT count(*) AS n FROM \"Tickets\""));
    count.open();
    return count.value(QStringLiteral("n")).toInt();
}

// What the program's start adds in the background: the ticket list's indexes.
// KELVAMORAN_BENCH_PLAIN_INDEXES=1 builds them without CONCURRENTLY, about
// twice as fast, for a benchmark database nobody else uses.
void addListIndexes(kv::Database& db)
{
    QElapsedTimer timer;
    timer.start();
    kv::ListIndexResult result;
    // The plain path creates pg_trgm if absent, then builds only the indexes whose names are not
    // there yet. It records each one built, so the count and report read as on the concurrent
    // path.
    if (qEnvironmentVariableIntValue("KELVAMORAN_BENCH_PLAIN_INDEXES") == 1) {
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        const QStringList existing = kv::ExistingIndexes(db);
        for (const kv::ListIndex& index : kv::TicketListIndexes()) {
            if (!existing.contains(index.name)) {
                db.execute(kv::CreateListIndexStatement(index, false));
                result.created.append(index.name);
            }
        }
    } else {
        // Never set, so the concurrent build runs to the end.
        const std::atomic<bool> stop{false};
        QSqlDatabase connection = db.PgConnection1();
        result = kv::BuildListIndexes(connection, stop);
    }
    // Silent when nothing was built, as on a reused database that already has every index.
    if (!result.created.isEmpty()) {
        std::fprintf(stderr, "built %lld list indexes in %.1f s\n",
                     static_cast<long long>(result.created.size()),
                     static_cast<double>(timer.elapsed()) / 1000.0);
    }
    const QString report = kv::ListIndexReport(result);
    if (!report.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(report));
    }
}

} // namespace

// Every audited table must carry a trigger named kv_audit, or its ALTER TABLE fails.
void SetAuditTriggers(kv::Database& db, bool enabled)
{
    for (const QString& table : kv::AuditedTables()) {
        db.execute(QStringLiteral("ALTER TABLE %1 %2 TRIGGER \"kv_audit\"")
                       .arg(kv::QuoteIdentifier(table),
                            enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
    }
}

// Empty fields are skipped, so "1000,,5000" gives two sizes; a non-numeric field gives 0.
std::vector<int> SiteSizes(const char* defaults)
{
    QString sizes = qEnvironmentVariable("KELVAMORAN_BENCH_SIZES");
    if (sizes.isEmpty()) {
        sizes = QString::fromLatin1(defaults);
    }
    std::vector<int> counts;
    for (const QString& size : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        counts.push_back(size.toInt());
    }
    return counts;
}

void OpenSite(kv::Database& db, const QString& name, const SiteSize& size, bool atLeast)
{
    bool ready = false;
    try {
        db.open(BenchServer(name));
        const int tickets = ticketCount(db);
        // With atLeast, 12000 tickets satisfy a request for 10000; without it only an exact count
        // is reused.
        ready = atLeast ? tickets >= size.tickets : tickets == size.tickets;
    } catch (const kv::DbError&) {
    }
    if (ready) {
        addListIndexes(db);
        return;
    }
    // Closed first, so db holds no session that the forced drop would end.
    db.close();
    RecreateDatabase(name);
    db.open(BenchServer(name));
    QElapsedTimer timer;
    timer.start();
    kv::CreateSchema(db);
    FillSite(db, size);
    std::fprintf(stderr, "generated %d tickets in %.1f s\n", size.tickets,
                 static_cast<double>(timer.elapsed()) / 1000.0);
    addListIndexes(db);
}

// Tickets run 200 a day and the last day is always LastDay; days is the number of days before it.
// With total 1000, days is 4: ticket 1 falls on 27 Dec 2026 and ticket 1000 on 31 Dec. With total
// 1001, days is 5: ticket 1 falls on 26 Dec and ticket 1001 alone on 31 Dec.
QString TicketDate(int n, int total)
{
    const int days = (total - 1) / TicketsPerDay;
    return LastDay.addDays((n - 1) / TicketsPerDay - days).toString(QStringLiteral("yyyyMMdd"));
}

void FillSite(kv::Database& db, const SiteSize& size)
{
    const QString clients = QString::number(size.clients);
    const QString products = QString::number(size.products);
    const QString trucks = QString::number(size.trucks);
    const QString tickets = QString::number(size.tickets);
    // The ticket SQL adds (g - 1) / 200 days to this first date, as TicketDate does, so the last
    // ticket falls on LastDay.
    const QString firstDay = TicketDate(1, size.tickets);
    // Off during the bulk inserts, so generated history adds no audit events.
    SetAuditTriggers(db, false);

    db.execute(
        QStringLiteral("INSERT INTO \"Clients\" "
                       "(\"NAME\",\"ACCOUNT\",\"STREET\",\"CITY\",\"POSTCODE\",\"PHONE\",\"FAX\") "
                       "SELECT 'Client ' || lpad(g::text, 4, '0') || ' Pty Ltd', 'C' || "
                       "lpad(g::text, 5, '0'), "
                       "g || ' Quarry Road', 'Town ' || (g % 40), (3000 + g % 900)::text, "
                       "'03 9' || lpad((g * 7919 % 10000000)::text, 7, '0'), '' "
                       "FROM generate_series(1, %1) g")
            .arg(clients));
    db.execute(QStringLiteral(
                   "INSERT INTO \"Products\" (\"NAME\",\"CODE\",\"PRICE1\",\"INSTOCK\") "
                   "SELECT 'Product ' || lpad(g::text, 3, '0'), 'P' || g, (10 + g % 50) || '.00', "
                   "'100000' FROM generate_series(1, %1) g")
                   .arg(products));
    // REGO is three letters from g in base 26 plus three digits of g * 37 % 1000; for g = 1 that
    // gives BAA037. Client and product cycle through their registers by g modulo their counts.
    db.execute(QStringLiteral(
                   "INSERT INTO \"Trucks\" "
                   "(\"REGO\",\"TARE\",\"CLIENTNAME\",\"ACCOUNT\",\"CAPACITY\",\"DRIVER\","
                   "\"Goods\") "
                   "SELECT chr(65 + g % 26) || chr(65 + (g / 26) % 26) || chr(65 + (g / 676) % 26) "
                   "|| lpad((g * 37 % 1000)::text, 3, '0'), (8000 + g * 13 % 6000)::text, "
                   "'Client ' || lpad((g % %2 + 1)::text, 4, '0') || ' Pty Ltd', "
                   "'C' || lpad((g % %2 + 1)::text, 5, '0'), '30000', 'Driver ' || g, "
                   "'Product ' || lpad((g % %3 + 1)::text, 3, '0') "
                   "FROM generate_series(1, %1) g")
                   .arg(trucks, clients, products));
    db.execute(
        QStringLiteral(
            "INSERT INTO \"Tickets\" "
            "(\"TICKETNO\",\"DATE\",\"TIME\",\"CLIENTNAME\",\"ACCOUNT\",\"GOODS\","
            "\"PRICEPT\",\"REGO\",\"TARE\",\"NET\",\"CUSTOM1\",\"CUSTOM2\",\"CUSTOM3\",\"CUSTOM4\","
            "\"CUSTOM5\","
            "\"CUSTOM6\",\"NUMNET\",\"TYPE\",\"DRIVER\",\"STATUS\",\"FIRSTWGT\",\"SECONDWGT\","
            "\"PRICETOPAY\","
            "\"FWSCALENO\",\"SWSCALENO\",\"DIRECTION\") "
            "SELECT lpad(((g - 1) % 999999 + 1)::text, 6, '0'), "
            "to_char(date '%2' + (g - 1) / 200, 'YYYYMMDD'), "
            "to_char(time '06:00' + ((g - 1) % 200) * interval '216 seconds', 'HH24:MI:SS'), "
            "t.\"CLIENTNAME\", t.\"ACCOUNT\", 'Product ' || lpad(((g * 13) % %3 + 1)::text, 3, "
            "'0'), "
            "'12.50', t.\"REGO\", t.\"TARE\", (w - t.\"TARE\"::int)::text, 'Order ' || g, '', '', "
            "'', '', '', "
            "w - t.\"TARE\"::int, CASE WHEN open THEN 'CYCLE MASS' ELSE 'COMPLETE' END, "
            "t.\"DRIVER\", "
            "CASE WHEN open THEN 'I' ELSE 'C' END, w::text, "
            "CASE WHEN open THEN '' ELSE t.\"TARE\" END, '100.00', '1', '1', 'I' "
            "FROM (SELECT g, 20000 + g * 31 % 20000 AS w, g > %1 - 20 OR g % 5003 = 0 AS open, "
            "g::bigint * 7919 % %4 + 1 AS truck FROM generate_series(1, %1) g) s "
            "JOIN \"Trucks\" t ON t.serial = s.truck")
            .arg(tickets,
                 QDate::fromString(firstDay, QStringLiteral("yyyyMMdd")).toString(Qt::ISODate),
                 products, trucks));
    SetAuditTriggers(db, true);
    // Fresh statistics on every table, so the benchmarks' queries are planned for the filled
    // tables.
    db.execute(QStringLiteral("ANALYZE"));
}

} // namespace kvbench
