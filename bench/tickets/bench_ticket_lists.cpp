// Vehicles on site and the ticket list at 10k, 100k and 1M tickets, and
// one ticket printed to a PDF file. The databases "kvbench_<n>" are generated
// on first use and kept on the server for later runs.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (see run.sh)
//   KELVAMORAN_BENCH_SIZES  comma-separated ticket counts, default 10000,100000,1000000
#include "bench_server.h"
#include "config/settings.h"
#include "db/database.h"
#include "db/quote_identifier.h"
#include "db/sql_query.h"
#include "reports/printer_canvas.h"
#include "site_generator.h"
#include "tickets/open_vehicle_list.h"
#include "tickets/ticket_list_model.h"
#include "tickets/ticket_printout.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Resident memory of this process in kB, from /proc.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

struct Site
{
    int tickets = 0;
    std::unique_ptr<kv::Database> db;
};

std::unique_ptr<Site> prepareSite(int tickets)
{
    const QString name = QStringLiteral("kvbench_%1").arg(tickets);
    auto site = std::make_unique<Site>();
    site->tickets = tickets;
    site->db = std::make_unique<kv::Database>(QStringLiteral("bench_%1").arg(tickets));
    kvbench::OpenSite(*site->db, name, {tickets});
    return site;
}

void VehiclesOnSite(benchmark::State& state, Site* site)
{
    kv::SqlQuery query(site->db->connectionName(), QStringLiteral("vehicles"));
    qsizetype listed = 0;
    for (auto _ : state) {
        listed = kv::OpenVehicleList(query).size();
    }
    state.counters["vehicles"] = static_cast<double>(listed);
}

// A large list is counted in the background; scrolling to its end waits for that.
void waitForCount(kv::TicketListModel& list)
{
    while (list.canFetchMore({})) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Opening the ticket list: reading the first page shown (and counting the rows,
// unless the list is large enough to be counted in the background).
void TicketListOpens(benchmark::State& state, Site* site)
{
    const long before = residentKb();
    long peak = before;
    kv::TicketListModel list(*site->db);
    for (auto _ : state) {
        list.select(QStringLiteral("Tickets"), kv::Settings);
        benchmark::DoNotOptimize(list.index(0, 0).data());
        state.PauseTiming();
        waitForCount(list);
        peak = std::max(peak, residentKb());
        state.ResumeTiming();
    }
    state.counters["rows"] = list.rowCount();
    state.counters["MB_held"] = static_cast<double>(peak - before) / 1024.0;
}

// Scrolling to the last page of the list in number order.
void TicketListLastPage(benchmark::State& state, Site* site)
{
    kv::TicketListModel list(*site->db);
    list.select(QStringLiteral("Tickets"), kv::Settings);
    for (auto _ : state) {
        state.PauseTiming();
        list.select(QStringLiteral("Tickets"), kv::Settings); // empties the page cache
        waitForCount(list);
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.index(list.rowCount() - 1, 0).data());
    }
}

// A search no ticket answers, in the list's own order or sorted by a column
// first.
void searchNowhere(benchmark::State& state, Site* site, const char* sortField)
{
    kv::TicketListModel list(*site->db);
    list.select(QStringLiteral("Tickets"), kv::Settings);
    if (sortField != nullptr) {
        list.sort(list.columnOfField(QLatin1String(sortField)), Qt::AscendingOrder);
    }
    int i = 0;
    for (auto _ : state) {
        list.setSearchText(i++ % 2 == 0 ? QStringLiteral("ABC") : QStringLiteral("abd"));
        benchmark::DoNotOptimize(list.index(0, 0).data());
    }
    state.counters["found"] = list.rowCount();
}

void TicketListSearch(benchmark::State& state, Site* site)
{
    searchNowhere(state, site, nullptr);
}

// Sorted by client, every client's name is looked at before the list is
// known to be empty.
void TicketListSearchByClient(benchmark::State& state, Site* site)
{
    searchNowhere(state, site, "CLIENTNAME");
}

// A search many tickets answer: one client's (a hundred-and-fiftieth of the
// site), in the list's own order or sorted by a column first.
void searchOneClient(benchmark::State& state, Site* site, const char* sortField)
{
    kv::TicketListModel list(*site->db);
    list.select(QStringLiteral("Tickets"), kv::Settings);
    if (sortField != nullptr) {
        list.sort(list.columnOfField(QLatin1String(sortField)), Qt::AscendingOrder);
    }
    int i = 0;
    for (auto _ : state) {
        list.setSearchText(i++ % 2 == 0 ? QStringLiteral("client 0042")
                                        : QStringLiteral("CLIENT 0043"));
        benchmark::DoNotOptimize(list.index(0, 0).data());
    }
    state.counters["found"] = list.rowCount();
}

void TicketListSearchCommon(benchmark::State& state, Site* site)
{
    searchOneClient(state, site, nullptr);
}

// Sorted by client, its matches lie together far down the order, so they are
// found through the index.
void TicketListSearchCommonByClient(benchmark::State& state, Site* site)
{
    searchOneClient(state, site, "CLIENTNAME");
}

// Scrolling on through one client's tickets: the page after DeepPages pages
// already read, which should cost what the second one does.
void TicketListSearchCommonDeepPage(benchmark::State& state, Site* site)
{
    constexpr int DeepPages = 20;
    kv::TicketListModel list(*site->db);
    list.select(QStringLiteral("Tickets"), kv::Settings);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.setSearchText(i++ % 2 == 0 ? QStringLiteral("client 0042")
                                        : QStringLiteral("CLIENT 0043"));
        for (int page = 1; page < DeepPages && list.canFetchMore({}); ++page) {
            list.fetchMore({});
        }
        state.ResumeTiming();
        list.fetchMore({});
        benchmark::DoNotOptimize(list.index(list.rowCount() - 1, 0).data());
    }
    state.counters["rows"] = list.rowCount();
}

// Sorting the list by a column title, then reading the first page.
void TicketListSortBy(benchmark::State& state, Site* site, const char* field)
{
    kv::TicketListModel list(*site->db);
    list.select(QStringLiteral("Tickets"), kv::Settings);
    const int column = list.columnOfField(QLatin1String(field));
    int i = 0;
    for (auto _ : state) {
        list.sort(column, i++ % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        benchmark::DoNotOptimize(list.index(0, 0).data());
    }
}

void PrintedTicket(benchmark::State& state, bool docket)
{
    QTemporaryDir folder;
    qputenv("KELVAMORAN_PDF_DIR", folder.path().toUtf8());
    kv::SettingsRecord settings;
    settings.TicketType = docket ? 0 : 1;
    settings.PricingMode = QStringLiteral("PricePerTonne");
    kv::Settings = settings;
    kv::TicketPrintout ticket;
    ticket.FIRSTWGT = QStringLiteral("14200");
    ticket.SECONDWGT = QStringLiteral("32000");
    ticket.TICKETNO = QStringLiteral("000123");
    ticket.REGO = QStringLiteral("ABC123");
    ticket.GOODS = QStringLiteral("GRAVEL");
    ticket.priceBox = QStringLiteral("$ 50.00");
    ticket.WeighType = QStringLiteral("COMPLETE");
    // The first job loads the fonts; that is start-up, not printing.
    kv::PrintTicket(ticket, settings, QStringLiteral("%0.0f"), folder.path() + "/");
    for (auto _ : state) {
        kv::PrintTicket(ticket, settings, QStringLiteral("%0.0f"), folder.path() + "/");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!kvbench::BenchServerGiven("run.sh")) {
        return 2;
    }
    const std::vector<std::unique_ptr<Site>> sites =
        kvbench::PrepareSites<Site>("10000,100000,1000000", prepareSite);
    if (sites.empty()) {
        return 1;
    }
    for (const auto& site : sites) {
        const std::string n = std::to_string(site->tickets);
        Site* s = site.get();
        benchmark::RegisterBenchmark(("VehiclesOnSite/" + n).c_str(), VehiclesOnSite, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TicketListOpens/" + n).c_str(), TicketListOpens, s)
            ->Unit(benchmark::kMillisecond);
        // Each run re-counts the list untimed; a fixed count keeps a fast last page from
        // asking for thousands of those.
        benchmark::RegisterBenchmark(("TicketListLastPage/" + n).c_str(), TicketListLastPage, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::RegisterBenchmark(("TicketListSearch/" + n).c_str(), TicketListSearch, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TicketListSearchByClient/" + n).c_str(),
                                     TicketListSearchByClient, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TicketListSearchCommon/" + n).c_str(),
                                     TicketListSearchCommon, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TicketListSearchCommonByClient/" + n).c_str(),
                                     TicketListSearchCommonByClient, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("TicketListSearchCommonDeepPage/" + n).c_str(),
                                     TicketListSearchCommonDeepPage, s)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(4);
        for (const char* field : {"NET", "DATE", "CLIENTNAME", "NUMNET"}) {
            benchmark::RegisterBenchmark(
                ("TicketListSortBy" + std::string(field) + "/" + n).c_str(),
                [field](benchmark::State& state, Site* site) {
                    TicketListSortBy(state, site, field);
                },
                s)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("PrintedTicket/page", PrintedTicket, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PrintedTicket/docket", PrintedTicket, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
