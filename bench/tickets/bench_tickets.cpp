// The ticket window's database work at a site with many stored tickets: the
// next number, a one-pass save (row, stock, next number, commit) with and without
// its PDF print, beside a plain single-row INSERT + COMMIT of the same row in
// the same run, and the lookups behind the registration box.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_SIZES  comma-separated ticket counts, default 1000000
#include "bench_server.h"
#include "config/settings.h"
#include "core/shared_state.h"
#include "db/database.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"
#include "site_generator.h"
#include "tickets/ticket_columns.h"
#include "tickets/ticket_lookups.h"
#include "tickets/ticket_printout.h"
#include "tickets/ticket_store.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct Site
{
    int tickets = 0;
    std::unique_ptr<kv::Database> db;
    std::unique_ptr<kv::TicketStore> store;
    std::unique_ptr<kv::TicketLookups> lookups;
    QStringList regos;
};

// Connects to kvbench_tickets_<n>, generating it when it is missing or smaller.
std::unique_ptr<Site> prepareSite(int tickets)
{
    const QString name = QStringLiteral("kvbench_tickets_%1").arg(tickets);
    auto site = std::make_unique<Site>();
    site->tickets = tickets;
    site->db = std::make_unique<kv::Database>(QStringLiteral("bench_%1").arg(tickets));
    kvbench::OpenSite(*site->db, name, {tickets}, true);
    // The generated site uses every six-digit number up to its size; a site
    // that still issues tickets has room left. Numbers from 990000 move out of
    // the numbered range ("A90000"...), so the table keeps its size; ten
    // thousand numbers are room enough for any run and few rows to move.
    kvbench::SetAuditTriggers(*site->db, false);
    site->db->execute(QStringLiteral("UPDATE \"Tickets\" SET \"TICKETNO\" = 'A' || "
                                     "substr(\"TICKETNO\", 2) WHERE \"TICKETNO\" >= '990000' "
                                     "AND \"TICKETNO\" <= '99999999'"));
    site->db->execute(QStringLiteral("DELETE FROM \"Tickets\" WHERE \"TICKETNO\" = 'BENCH1'"));
    kvbench::SetAuditTriggers(*site->db, true);
    // Both changes leave dead index entries at the top of the numbered range, which a
    // site that only ever adds tickets does not have; the next-number read would walk
    // them until the next autovacuum.
    site->db->execute(QStringLiteral("VACUUM (ANALYZE) \"Tickets\""));
    site->store = std::make_unique<kv::TicketStore>(*site->db);
    site->lookups = std::make_unique<kv::TicketLookups>(*site->db);
    site->regos = site->lookups->registrations();
    return site;
}

// A one-pass ticket of one of the site's trucks, stock moving out.
kv::TicketForm oneTicket(Site& site, int i)
{
    kv::TicketForm form;
    form.dateBox = QStringLiteral("31/12/26");
    form.timeBox = QStringLiteral("10:15:00");
    form.rego = site.regos.at(i % site.regos.size());
    form.client = QStringLiteral("Client 0001 Pty Ltd");
    form.account = QStringLiteral("C00001");
    form.goods = QStringLiteral("Product 001");
    form.pricePerUnit = QStringLiteral("12.00");
    form.priceBox = QStringLiteral("$ 213600.00");
    form.gross = QStringLiteral("32000");
    form.tare = QStringLiteral("14200");
    form.net = QStringLiteral("17800");
    // In and out in turn, so a long run keeps the stock within its column.
    form.direction = i % 2 == 0 ? QStringLiteral("O") : QStringLiteral("I");
    form.truckDriver = QStringLiteral("Driver 1");
    form.ticketMode = QStringLiteral("New Ticket");
    form.weighType = QStringLiteral("COMPLETE");
    return form;
}

void NextTicketNo(benchmark::State& state, Site* site)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(site->store->nextTicketNo());
    }
}

void savePass(benchmark::State& state, Site* site, const kv::TicketStore::Printer& printer)
{
    // As at the window: each save reads the number the next ticket is offered.
    std::optional<QString> next = site->store->nextTicketNo();
    int i = 0;
    for (auto _ : state) {
        kv::TicketForm form = oneTicket(*site, i++);
        form.ticketNo = next.value_or(QString());
        next = site->store->save(form, true, printer).nextTicketNo;
    }
}

void OnePassSave(benchmark::State& state, Site* site)
{
    savePass(state, site, [](const kv::TicketPrintout&) {});
}

void OnePassSaveWithPdf(benchmark::State& state, Site* site)
{
    QTemporaryDir pdfs;
    qputenv("KELVAMORAN_PDF_DIR", pdfs.path().toUtf8());
    savePass(state, site, [](const kv::TicketPrintout& printout) {
        kv::PrintTicket(printout, kv::Settings, kv::WeightFormat, kv::StartDirectory);
    });
}

// The same row written with one INSERT in its own transaction, nothing else
// (under a number outside the numbered range, so the saves are not disturbed;
// the next run removes them).
void PlainInsertCommit(benchmark::State& state, Site* site)
{
    QSqlDatabase db = site->db->PgConnection1();
    const kv::ColumnValues columns =
        kv::TicketColumns(oneTicket(*site, 0), QStringLiteral("BENCH1"), QString());
    QStringList names;
    for (const auto& column : columns) {
        names.append(kv::QuoteIdentifier(column.first));
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO \"Tickets\" (%1) VALUES (%2)")
                       .arg(names.join(QLatin1Char(',')),
                            QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (auto _ : state) {
        db.transaction();
        for (const auto& column : columns) {
            insert.addBindValue(column.second);
        }
        if (!insert.exec() || !db.commit()) {
            state.SkipWithError(insert.lastError().text().toStdString().c_str());
            break;
        }
    }
}

void TruckLookup(benchmark::State& state, Site* site)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site->lookups->truck(site->regos.at(i++ % site->regos.size())));
    }
}

void OpenTicketsOfVehicle(benchmark::State& state, Site* site)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            site->store->openTickets(site->regos.at(i++ % site->regos.size())));
    }
}

void ClientAccountAndProductPrice(benchmark::State& state, Site* site)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            site->lookups->clientAccount(QStringLiteral("Client 0042 Pty Ltd")));
        benchmark::DoNotOptimize(site->lookups->productPrice(QStringLiteral("Product 042")));
    }
}

void VehiclesOnSite(benchmark::State& state, Site* site)
{
    kv::SqlQuery query(site->db->connectionName(), QStringLiteral("vehicles"));
    for (auto _ : state) {
        kv::BuildRangeQuery(query, QStringLiteral("Tickets"), QStringLiteral("STATUS"),
                            QStringLiteral("I"), QStringLiteral("I"), {}, {});
        benchmark::DoNotOptimize(query.recordCount());
    }
}

void ReprintRead(benchmark::State& state, Site* site)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(site->store->find(
            QStringLiteral("%1").arg(1 + (i++ * 7919) % site->tickets, 6, 10, QLatin1Char('0'))));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!kvbench::BenchServerGiven("bench/tickets/run.sh")) {
        return 2;
    }
    QTemporaryDir start;
    kv::StartDirectory = start.path() + QLatin1Char('/');
    kv::WeightFormat = QStringLiteral("%0.0f");
    kv::Settings.PricingMode = QStringLiteral("PricePerTonne");
    kv::Settings.StockLevelControl = true;
    const std::vector<std::unique_ptr<Site>> sites =
        kvbench::PrepareSites<Site>("1000000", prepareSite);
    if (sites.empty()) {
        return 1;
    }
    for (const auto& site : sites) {
        const std::string n = "/" + std::to_string(site->tickets);
        Site* s = site.get();
        const auto add = [&](const char* name, void (*bench)(benchmark::State&, Site*)) {
            benchmark::RegisterBenchmark((name + n).c_str(), bench, s)
                ->Unit(benchmark::kMicrosecond);
        };
        add("NextTicketNo", NextTicketNo);
        add("PlainInsertCommit", PlainInsertCommit);
        add("OnePassSave", OnePassSave);
        add("OnePassSaveWithPdf", OnePassSaveWithPdf);
        add("TruckLookup", TruckLookup);
        add("OpenTicketsOfVehicle", OpenTicketsOfVehicle);
        add("ClientAccountAndProductPrice", ClientAccountAndProductPrice);
        add("VehiclesOnSite", VehiclesOnSite);
        add("ReprintRead", ReprintRead);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
