// The summary goods report and the truck report over a million tickets, 300
// products and 5,000 trucks, each against the single GROUP BY that totals the
// same rows, in one run. Peak memory after a tenth of the tickets and after all
// of them shows whether the summaries grow with the number of tickets.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_TICKETS  ticket count, default 1000000
#include "bench_main.h"
#include "config/settings.h"
#include "db/database.h"
#include "db/quote_identifier.h"
#include "reports/platform.h"
#include "reports/report_builders.h"
#include "reports/report_rows.h"
#include "site_generator.h"

#include <memory>

namespace {

// The goods report's messages about open tickets, counted instead of shown.
class CountingPresenter final : public kv::ForwardingPlatform
{
public:
    CountingPresenter() : ForwardingPlatform(kv::CurrentPlatform()) {}
    void showMessage(const QString&) override { ++messages; }
    bool askQuestion(const QString&, const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void showError(const QString&) override { ++messages; }
    static inline int messages = 0;
};

struct Site
{
    int tickets = 0;
    std::unique_ptr<kv::Database> db;
    kv::ReportRequest all;
    kv::ReportRequest tenth;
};

std::unique_ptr<Site> prepareSite(int tickets)
{
    const QString name = QStringLiteral("kvbench_reports_%1").arg(tickets);
    auto site = std::make_unique<Site>();
    site->tickets = tickets;
    site->db = std::make_unique<kv::Database>(QStringLiteral("bench_reports"));
    kvbench::OpenSite(*site->db, name, {tickets, 5000, 200, 300});
    const auto date = [](const QString& yyyymmdd) {
        return QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
    };
    site->all.from = date(kvbench::TicketDate(1, tickets));
    site->all.to = date(kvbench::TicketDate(tickets, tickets));
    site->all.detailed = false;
    site->tenth = site->all;
    site->tenth.to = date(kvbench::TicketDate(tickets / 10, tickets));
    return site;
}

// Reads every row of the statement, as a report would read its totals.
int readAll(kv::Database& db, const QString& statement, const QVariantList& values)
{
    kv::ReportRows rows(db, statement, values);
    int count = 0;
    while (rows.next()) {
        benchmark::DoNotOptimize(rows.text(1));
        ++count;
    }
    return count;
}

QString groupByStatement(const QString& table, const QString& key, const QString& ticketKey,
                         bool signedByDirection)
{
    const QString weight = QStringLiteral("abs(NULLIF(t.\"SECONDWGT\", '')::numeric - "
                                          "COALESCE(NULLIF(t.\"FIRSTWGT\", ''), '0')::numeric)");
    const QString sign =
        signedByDirection ? QStringLiteral("CASE WHEN t.\"DIRECTION\" = 'O' THEN -1 ELSE 1 END * ")
                          : QString();
    return QStringLiteral("SELECT p.%1, sum(%2%3), sum(NULLIF(t.\"PRICETOPAY\", '')::numeric) "
                          "FROM %4 p JOIN \"Tickets\" t ON t.%5 = p.%1 WHERE t.\"DATE\" BETWEEN "
                          "? AND ? GROUP BY p.%1 ORDER BY p.%1")
        .arg(kv::QuoteIdentifier(key), sign, weight, kv::QuoteIdentifier(table),
             kv::QuoteIdentifier(ticketKey));
}

QVariantList range(const kv::ReportRequest& request)
{
    return {request.from.toString(QStringLiteral("yyyyMMdd")),
            request.to.toString(QStringLiteral("yyyyMMdd"))};
}

void GoodsSummaryReport(benchmark::State& state, Site* site, bool tenth)
{
    kv::ReportRequest request = tenth ? site->tenth : site->all;
    request.kind = kv::ReportKind::Goods;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = kv::ProductReport(*site->db, request).rows.size();
    }
    state.counters["lines"] = static_cast<double>(rows);
    kvbench::ReportPeakMemory(state);
}

void GoodsGroupBy(benchmark::State& state, Site* site)
{
    const QString statement = groupByStatement(QStringLiteral("Products"), QStringLiteral("NAME"),
                                               QStringLiteral("GOODS"), true);
    int rows = 0;
    for (auto _ : state) {
        rows = readAll(*site->db, statement, range(site->all));
    }
    state.counters["rows"] = rows;
}

void TruckReport(benchmark::State& state, Site* site, bool tenth)
{
    kv::ReportRequest request = tenth ? site->tenth : site->all;
    request.kind = kv::ReportKind::Truck;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = kv::TruckReport(*site->db, request).rows.size();
    }
    state.counters["lines"] = static_cast<double>(rows);
    kvbench::ReportPeakMemory(state);
}

void TruckGroupBy(benchmark::State& state, Site* site)
{
    const QString statement = groupByStatement(QStringLiteral("Trucks"), QStringLiteral("REGO"),
                                               QStringLiteral("REGO"), false);
    int rows = 0;
    for (auto _ : state) {
        rows = readAll(*site->db, statement, range(site->all));
    }
    state.counters["rows"] = rows;
}

// The site, made or found on the first use, outside any timing.
Site& site()
{
    static const std::unique_ptr<Site> prepared = [] {
        // Installed for the whole run.
        static CountingPresenter counting;
        static const kv::InstalledPlatform installed(counting);
        kv::Settings.Units = QStringLiteral("Kg");
        const int tickets = qEnvironmentVariableIsSet("KELVAMORAN_BENCH_TICKETS")
                                ? qEnvironmentVariableIntValue("KELVAMORAN_BENCH_TICKETS")
                                : 1000000;
        return prepareSite(tickets);
    }();
    return *prepared;
}

void BM_GoodsSummaryReportTenth(benchmark::State& state)
{
    GoodsSummaryReport(state, &site(), true);
}
void BM_TruckReportTenth(benchmark::State& state)
{
    TruckReport(state, &site(), true);
}
void BM_GoodsGroupBy(benchmark::State& state)
{
    GoodsGroupBy(state, &site());
}
void BM_GoodsSummaryReport(benchmark::State& state)
{
    GoodsSummaryReport(state, &site(), false);
}
void BM_TruckGroupBy(benchmark::State& state)
{
    TruckGroupBy(state, &site());
}
void BM_TruckReport(benchmark::State& state)
{
    TruckReport(state, &site(), false);
}

} // namespace

// In this order: the tenth-range summaries first, so the peak memory after
// the full ranges shows any growth with the number of tickets.
#define KV_REPORT_BENCHMARK(name)                                                                  \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
KV_REPORT_BENCHMARK(BM_GoodsSummaryReportTenth);
KV_REPORT_BENCHMARK(BM_TruckReportTenth);
KV_REPORT_BENCHMARK(BM_GoodsGroupBy);
KV_REPORT_BENCHMARK(BM_GoodsSummaryReport);
KV_REPORT_BENCHMARK(BM_TruckGroupBy);
KV_REPORT_BENCHMARK(BM_TruckReport);
