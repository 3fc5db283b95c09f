// Round trips to the server, and time, of the lookups a workstation makes most:
// a vehicle lookup, the next ticket number, a register save. The connection
// goes through a relay that counts round trips at the protocol level.
//   KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (else the KELVAMORAN_TEST_PG* ones)
//   KELVAMORAN_BENCH_ROUNDS  how many of each (default 500)
// Prints one line per operation: the round trips of its first run (which may
// prepare statements), the round trips per run after that, and the mean time.
#include "bench_server.h"
#include "db/database.h"
#include "db/query_builders.h"
#include "db/quote_identifier.h"
#include "db/schema.h"
#include "registers/register_layout.h"
#include "registers/register_table.h"
#include "round_trip_proxy.h"
#include "site_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs the operation once with 0 and counts that run's round trips on their own. It then times
// runs 1 to rounds and divides both the time and the round trips by rounds. For example, 1500
// round trips over 500 runs prints 3.00.
void measure(const char* name, kvbench::RoundTripProxy& proxy, int rounds,
             const std::function<void(int)>& operation)
{
    const std::int64_t before = proxy.roundTrips();
    operation(0);
    const std::int64_t first = proxy.roundTrips() - before;
    QElapsedTimer timer;
    timer.start();
    const std::int64_t start = proxy.roundTrips();
    for (int i = 1; i <= rounds; ++i) {
        operation(i);
    }
    // Converts nanoseconds to microseconds per run, so 250,000,000 ns over 500 runs gives 500.0
    // us.
    const double micros = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / rounds;
    const double perRun = static_cast<double>(proxy.roundTrips() - start) / rounds;
    std::printf("%-22s first run %2lld round trips; then %5.2f round trips, %8.1f us per run\n",
                name, static_cast<long long>(first), perRun, micros);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!kvbench::BenchServerGiven("bench/db/run.sh")) {
        return 2;
    }
    // Parameters for the server's "postgres" database. They serve the admin connection and give
    // the proxy its real host and port.
    const kv::ConnectionParameters direct = kvbench::BenchServer(QStringLiteral("postgres"));
    const int rounds = qEnvironmentVariableIsSet("KELVAMORAN_BENCH_ROUNDS")
                           ? qEnvironmentVariableIntValue("KELVAMORAN_BENCH_ROUNDS")
                           : 500;
    const QString name = QStringLiteral("kvbench_roundtrips");
    // Any std::exception raised while setting up or measuring ends the program with code 1.
    try {
        {
            // The admin connection sits in its own scope, so it is closed before the new database
            // is filled. WITH (FORCE) also drops the database when other sessions are still
            // connected to it.
            kv::Database admin(QStringLiteral("bench_admin"));
            admin.open(direct);
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                              .arg(kv::QuoteIdentifier(name)));
            admin.execute(QStringLiteral("CREATE DATABASE ") + kv::QuoteIdentifier(name));
        }
        {
            // Filled over a direct connection, so the relay counts none of the setup traffic.
            kv::Database filler(QStringLiteral("bench_fill"));
            filler.open(kvbench::BenchServer(name));
            kv::CreateSchema(filler);
            kvbench::FillSite(filler, {10000});
        }
        // The relay forwards to the real server. The measured connection is pointed at the relay's
        // loopback port, so every message it sends passes through the count.
        kvbench::RoundTripProxy proxy(direct.host.toStdString(), direct.port);
        kv::ConnectionParameters relayed = kvbench::BenchServer(name);
        relayed.host = QStringLiteral("127.0.0.1");
        relayed.port = proxy.port();
        kv::Database db(QStringLiteral("bench_relayed"));
        db.open(relayed);

        // The registrations are read through the relay before any measure call. measure counts
        // only the difference around each operation, so these round trips never show in its
        // figures.
        QStringList regos;
        kv::BuildRangeQuery(db.tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"), {},
                            QStringLiteral("ZZZZZZZZ"), {}, {});
        for (db.tbTrucks().first(); !db.tbTrucks().eof(); db.tbTrucks().next()) {
            regos.append(db.tbTrucks().text(QStringLiteral("REGO")));
        }
        std::printf("%d runs each, 10000 tickets, %lld trucks\n", rounds,
                    static_cast<long long>(regos.size()));

        measure("vehicle lookup", proxy, rounds, [&](int i) {
            const QString& rego = regos.at(i % regos.size());
            kv::BuildRangeQuery(db.tbTrucks(), QStringLiteral("Trucks"), QStringLiteral("REGO"),
                                rego, rego, {}, {});
        });
        measure("next ticket number", proxy, rounds, [&](int) {
            kv::HighestInRange(db.tbTickets(), QStringLiteral("Tickets"),
                               QStringLiteral("TICKETNO"), QStringLiteral("00000000"),
                               QStringLiteral("99999999"));
        });
        kv::RegisterTable clients(db.tbClients(), kv::ClientsLayout());
        // Each run saves a new client whose name and account come from the run number; run 7 saves
        // "Bench client 7" with account "B7".
        measure("register save (new)", proxy, rounds, [&](int i) {
            clients.save({{QStringLiteral("NAME"), QStringLiteral("Bench client %1").arg(i)},
                          {QStringLiteral("ACCOUNT"), QStringLiteral("B%1").arg(i)}});
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
