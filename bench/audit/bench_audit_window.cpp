// The audit window's reads at a site with a year of events: the first page of
// each filter, a page deep into a long list, and the lists of kinds and
// operators, and the CSV export of the year. Events are spread evenly over 365 days, with common
// and rare kinds, seven operators (one of them nobody signed in) and two events per ticket.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_SIZES  comma-separated event counts, default 1000000
#include "audit/audit_export.h"
#include "audit_site.h"
#include "bench_server.h"
#include "db/audit_event_query.h"
#include "db/database.h"
#include "db/sql_query.h"
#include "site_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Written straight into the table as its owner: the reads do not look at the
// chain's hashes, and a year of times cannot be had through now().
void addEvents(kv::Database& db, qint64 count)
{
    constexpr qint64 Batch = 100000;
    for (qint64 done = 0; done < count; done += Batch) {
        db.inTransaction([&] {
            db.execute(
                QStringLiteral(
                    "INSERT INTO \"AuditEvents\" (serial, \"AT\", \"WORKSTATION\", \"OSUSER\", "
                    "\"OPERATOR\", \"KIND\", \"NUMBER\", \"TABLENAME\", \"AFTER\") SELECT n, now() "
                    "- (?::bigint - n) * (interval '365 days' / ?::float8), 'WEIGH' || n % 3, "
                    "'desk', (ARRAY['', "
                    "'ann', 'bob', 'cy', 'di', 'ed', 'flo'])[n % 7 + 1], CASE WHEN n % 10007 = 0 "
                    "THEN 'settings saved' WHEN n % 100 = 0 THEN 'ticket cancelled' WHEN n % 100 "
                    "< 4 THEN 'ticket reprinted' WHEN n % 100 < 10 THEN 'ticket completed' WHEN "
                    "n % 100 < 20 THEN 'stock changed' ELSE 'ticket stored' END, lpad((n / 2 % "
                    "999999)::text, 6, '0'), 'Tickets', json_build_object('TICKETNO', lpad((n / "
                    "2 % 999999)::text, 6, '0'), 'CLIENTNAME', 'Client 0042 Pty Ltd', 'GOODS', "
                    "'Product 007', 'REGO', 'TRK' || n % 300, 'TARE', '9000', 'NET', '21000', "
                    "'CUSTOM1', 'Order ' || n, 'DRIVER', 'Driver 7', 'STATUS', 'C', 'FIRSTWGT', "
                    "'30000', 'SECONDWGT', '9000', 'serial', n)::text FROM "
                    "generate_series(?::bigint, ?::bigint) "
                    "AS n"),
                {count, count, done + 1, std::min(count, done + Batch)});
        });
    }
    db.execute(QStringLiteral("ANALYZE \"AuditEvents\""));
}

// The best of five runs, in milliseconds.
double bestOf(const std::function<void()>& read)
{
    double best = 1e18;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        read();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Each figure as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    if (!kvbench::BenchServerGiven("bench/audit/run.sh")) {
        return 1;
    }
    for (const int size : kvbench::SiteSizes("1000000")) {
        const QString name = QStringLiteral("kvbench_audit_window_%1").arg(size);
        kv::Database db(QStringLiteral("bench_audit_window_%1").arg(size));
        kvbench::OpenAuditSite(db, name, size, addEvents);
        const kv::AuditEventQuery query(db);
        const QDate today = QDate::currentDate();
        const auto filter = [&](int fromDaysAgo, int toDaysAgo, const QString& kind = {},
                                const QString& operatorName = {}, const QString& number = {}) {
            return kv::AuditEventFilter{today.addDays(-fromDaysAgo), today.addDays(-toDaysAgo),
                                        kind, operatorName, number};
        };
        const struct
        {
            const char* name;
            kv::AuditEventFilter filter;
        } cases[] = {
            {"today", filter(0, 0)},
            {"the whole year", filter(366, 0)},
            {"one day 200 days ago", filter(200, 200)},
            {"a rare kind over the year", filter(366, 0, QStringLiteral("settings saved"))},
            {"a common kind, 300 days ago", filter(300, 300, QStringLiteral("ticket stored"))},
            {"one operator over the year", filter(366, 0, {}, QStringLiteral("bob"))},
            {"one ticket over the year", filter(366, 0, {}, {}, QStringLiteral("004242"))},
            {"kind and operator over the year",
             filter(366, 0, QStringLiteral("ticket cancelled"), QStringLiteral("bob"))},
        };
        std::printf("%d events, first page of 500:\n", size);
        for (const auto& [caseName, caseFilter] : cases) {
            std::size_t rows = 0;
            const double ms = bestOf([&] { rows = query.page(caseFilter, 500).size(); });
            std::printf("  %-34s %8.1f ms (%zu rows)\n", caseName, ms, rows);
        }
        // The grid scrolled down 100 pages of the year.
        std::vector<kv::AuditEventRow> page = query.page(filter(366, 0), 500);
        for (int i = 0; i < 99 && !page.empty(); ++i) {
            const kv::AuditEventRow last = page.back();
            page = query.page(filter(366, 0), 500, &last);
        }
        const kv::AuditEventRow deep = page.back();
        std::printf("  %-34s %8.1f ms\n", "page 101 of the year",
                    bestOf([&] { query.page(filter(366, 0), 500, &deep); }));
        std::printf("  %-34s %8.1f ms\n", "kinds that occur", bestOf([&] { query.kinds(); }));
        std::printf("  %-34s %8.1f ms\n", "operators that occur",
                    bestOf([&] { query.operators(); }));
        // "Export CSV" of the whole year, once.
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("audit.csv"));
        QElapsedTimer exported;
        exported.start();
        const qint64 written = kv::ExportAuditEvents(query, filter(366, 0), path);
        std::printf("  %-34s %8.1f s (%lld events, %.0f MB)\n", "export of the year as CSV",
                    static_cast<double>(exported.elapsed()) / 1000.0,
                    static_cast<long long>(written),
                    static_cast<double>(QFileInfo(path).size()) / 1e6);
    }
    return 0;
}
