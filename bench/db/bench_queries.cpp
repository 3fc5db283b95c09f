// Query timings at 10k, 100k and 1M tickets. The databases "kvbench_<n>" are
// generated on first use and kept on the server for later runs.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_SIZES  comma-separated ticket counts, default 10000,100000,1000000
#include "bench_server.h"
#include "db/database.h"
#include "db/query_builders.h"
#include "site_generator.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Holds one generated database of a given ticket count and the keys the benchmarks cycle through.
// main keeps each Site alive in a vector until the benchmarks have run, and the benchmarks receive
// a raw pointer to it.
struct Site
{
    int tickets = 0;
    // The Database object is named bench_<n>, so each size gets a different name.
    std::unique_ptr<kv::Database> db;
    // Every truck registration, read once at preparation so that the timed loops only query.
    QStringList regos;
    // About fifty ticket dates spread evenly over the whole ticket range.
    QStringList dates;
};

// Connects to kvbench_<n>, generating it when it is missing or of another size.
std::unique_ptr<Site> prepareSite(int tickets)
{
    const QString name = QStringLiteral("kvbench_%1").arg(tickets);
    auto site = std::make_unique<Site>();
    site->tickets = tickets;
    site->db = std::make_unique<kv::Database>(QStringLiteral("bench_%1").arg(tickets));
    // Only the ticket count is given, so trucks, clients and products keep SiteSize's defaults.
    kvbench::OpenSite(*site->db, name, {tickets});
    kv::SqlQuery& trucks = site->db->tbTrucks();
    // Loads the registrations up to "ZZZZZZZZ" into the trucks query, which the loop below then
    // walks.
    kv::BuildRangeQuery(trucks, QStringLiteral("Trucks"), QStringLiteral("REGO"), {},
                        QStringLiteral("ZZZZZZZZ"), {}, {});
    for (trucks.first(); !trucks.eof(); trucks.next()) {
        site->regos.append(trucks.text(QStringLiteral("REGO")));
    }
    // The step is a fiftieth of the tickets. For 10000 tickets the step is 200, so n runs 1, 201,
    // …, 9801 and gives 50 dates.
    for (int n = 1; n <= tickets; n += tickets / 50) {
        site->dates.append(kvbench::TicketDate(n, tickets));
    }
    return site;
}

// Each iteration looks up the next registration in turn, wrapping with the modulo, so the list
// must not be empty. DoNotOptimize keeps the row count from being optimized away.
void ExactRegoLookup(benchmark::State& state, Site* site)
{
    int i = 0;
    for (auto _ : state) {
        const QString& rego = site->regos.at(i++ % site->regos.size());
        kv::BuildRangeQuery(site->db->tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"),
                            rego, rego, {}, {});
        benchmark::DoNotOptimize(site->db->tbTrucks().recordCount());
    }
}

// Looks up the tickets of one vehicle whose STATUS is in the range "I" to "I". The rows counter
// uses kAvgIterations, which divides the summed rows by the number of iterations and so reports
// the average rows per query.
void OpenTicketsOfVehicle(benchmark::State& state, Site* site)
{
    int i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QString& rego = site->regos.at(i++ % site->regos.size());
        kv::BuildKeyRangeQuery(site->db->tbTickets(), QStringLiteral("Tickets"),
                               QStringLiteral("REGO"), rego, QStringLiteral("STATUS"),
                               QStringLiteral("I"), QStringLiteral("I"), {});
        rows += site->db->tbTickets().recordCount();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// Cycles through the sampled dates. Each query asks for the range from that day to the same day,
// so it returns one day's tickets.
void OneDaysTickets(benchmark::State& state, Site* site)
{
    int i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QString& day = site->dates.at(i++ % site->dates.size());
        kv::BuildRangeQuery(site->db->tbTickets(), QStringLiteral("Tickets"),
                            QStringLiteral("DATE"), day, day, {}, {});
        rows += site->db->tbTickets().recordCount();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// Asks HighestInRange for the top ticket number over the full eight-digit range.
void HighestTicketNo(benchmark::State& state, Site* site)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(kv::HighestInRange(
            site->db->tbTickets(), QStringLiteral("Tickets"), QStringLiteral("TICKETNO"),
            QStringLiteral("00000000"), QStringLiteral("99999999")));
    }
}

// The whole numbered range read to take its last row, for comparison.
void HighestTicketNoByWholeRange(benchmark::State& state, Site* site)
{
    for (auto _ : state) {
        kv::SqlQuery& tickets = site->db->tbTickets();
        kv::BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("TICKETNO"),
                            QStringLiteral("00000000"), QStringLiteral("99999999"), {}, {});
        tickets.last();
        benchmark::DoNotOptimize(tickets.text(QStringLiteral("TICKETNO")));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The Qt application object is made before any database use, and benchmark::Initialize then
    // takes out its own command-line flags.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with 2 when no bench server is set, which tells this case apart from a failed
    // preparation (1).
    if (!kvbench::BenchServerGiven("bench/db/run.sh")) {
        return 2;
    }
    const std::vector<std::unique_ptr<Site>> sites =
        kvbench::PrepareSites<Site>("10000,100000,1000000", prepareSite);
    // An empty result means no site could be prepared, so nothing is registered.
    if (sites.empty()) {
        return 1;
    }
    for (const auto& site : sites) {
        const std::string n = std::to_string(site->tickets);
        Site* s = site.get();
        benchmark::RegisterBenchmark(("ExactRegoLookup/" + n).c_str(), ExactRegoLookup, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OpenTicketsOfVehicle/" + n).c_str(), OpenTicketsOfVehicle, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OneDaysTickets/" + n).c_str(), OneDaysTickets, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("HighestTicketNo/" + n).c_str(), HighestTicketNo, s)
            ->Unit(benchmark::kMicrosecond);
        // The full-range read is registered only up to 100000 tickets, since each of its
        // iterations reads every ticket row.
        if (site->tickets <= 100000) {
            benchmark::RegisterBenchmark(("HighestTicketNoByWholeRange/" + n).c_str(),
                                         HighestTicketNoByWholeRange, s)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
