// Saving a ticket the way the ticket window does (TicketStore::save, then the
// picture request) with a camera that accepts the connection and never
// answers, beside the same with no camera. The request runs in the
// background, so both should cost the same to within a few milliseconds.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
#include "bench_server.h"
#include "camera/camera_snapshots.h"
#include "config/settings.h"
#include "db/database.h"
#include "site_generator.h"
#include "tickets/ticket_lookups.h"
#include "tickets/ticket_store.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Accepts every connection and keeps it open without a word.
class HangingCamera final : public QTcpServer
{
public:
    // Port 0 lets the system pick a free local port, which address() reads back through
    // serverPort().
    HangingCamera()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Each socket is parented to the server, so it stays open, unread and unanswered,
            // until the server is destroyed; the client waits on it.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
            }
        });
    }
    QString address() const
    {
        // The server never reads the request, so the credentials and path only give the camera
        // code a well-formed address.
        return QStringLiteral("http://watcher:pw@127.0.0.1:%1/snapshot.jpg").arg(serverPort());
    }
};

// Built once in main and shared by both benchmarks through a pointer, so they save into the same
// database and ticket numbers carry on across benchmarks and repetitions.
struct Site
{
    std::unique_ptr<kv::Database> db;
    std::unique_ptr<kv::TicketStore> store;
    QStringList regos;
};

// Registrations are used in turn by i modulo their count, so at least one truck must exist.
kv::TicketForm oneTicket(const Site& site, int i)
{
    kv::TicketForm form;
    form.dateBox = QStringLiteral("31/12/26");
    form.timeBox = QStringLiteral("10:15:00");
    form.rego = site.regos.at(i % site.regos.size());
    form.client = QStringLiteral("Client 0001 Pty Ltd");
    form.account = QStringLiteral("C00001");
    form.goods = QStringLiteral("Product 001");
    form.gross = QStringLiteral("32000");
    form.tare = QStringLiteral("14200");
    form.net = QStringLiteral("17800");
    form.truckDriver = QStringLiteral("Driver 1");
    form.ticketMode = QStringLiteral("New Ticket");
    form.weighType = QStringLiteral("COMPLETE");
    form.scaleNumber = 1;
    return form;
}

void saveAndTake(benchmark::State& state, Site* site, const QString& cameraAddress)
{
    kv::SettingsRecord settings;
    settings.CameraSnapshotURL1 = cameraAddress;
    kv::CameraSnapshots cameras(*site->db, settings);
    // Fetched once; each save returns the number for the next ticket.
    std::optional<QString> next = site->store->nextTicketNo();
    int i = 0;
    for (auto _ : state) {
        kv::TicketForm form = oneTicket(*site, i++);
        form.ticketNo = next.value_or(QString());
        const kv::SaveOutcome outcome =
            site->store->save(form, false, [](const kv::TicketPrintout&) {});
        next = outcome.nextTicketNo;
        // Runs inside the timed loop, so a request that blocked here would add the camera's
        // silence to every iteration.
        cameras.takeForTicket(outcome.ticketNo, form.scaleNumber);
        // Back in the window's event loop before the next ticket.
        QCoreApplication::processEvents();
    }
    state.counters["pending"] = cameras.pending();
}

void SaveWithoutCamera(benchmark::State& state, Site* site)
{
    saveAndTake(state, site, QString());
}

void SaveWithHangingCamera(benchmark::State& state, Site* site)
{
    // The listener lives for the whole benchmark, so every request in every iteration meets the
    // same silent server.
    HangingCamera camera;
    saveAndTake(state, site, camera.address());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!kvbench::BenchServerGiven("bench/camera/run.sh")) {
        // Exit status 2 means no server was configured; 1 means the site could not be prepared.
        return 2;
    }
    Site site;
    try {
        site.db = std::make_unique<kv::Database>(QStringLiteral("bench_camera"));
        // atLeast: a database with 10000 or more tickets is reused, since every benchmark run adds
        // tickets to it.
        kvbench::OpenSite(*site.db, QStringLiteral("kvbench_camera"), {10000}, true);
        site.store = std::make_unique<kv::TicketStore>(*site.db);
        site.regos = kv::TicketLookups(*site.db).registrations();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    for (const auto& [name, bench] : {std::pair{"SaveWithoutCamera", &SaveWithoutCamera},
                                      std::pair{"SaveWithHangingCamera", &SaveWithHangingCamera}}) {
        // Registered at run time rather than with the macro, so each function receives the shared
        // site pointer.
        benchmark::RegisterBenchmark(name, bench, &site)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
