/*
 * Resolves the benchmark PostgreSQL server from environment variables. On top of that it offers a
 * check that a host was given and a drop-and-create of a named database through the postgres
 * maintenance database.
 */
#include "bench_server.h"

#include "db/quote_identifier.h"

#include <cstdio>

namespace kvbench {

namespace {

QString environment(const char* bench, const char* test)
{
    const QString value = qEnvironmentVariable(bench);
    // An empty bench variable counts as unset; for the port, an empty result makes toInt() give 0.
    return value.isEmpty() ? qEnvironmentVariable(test) : value;
}

} // namespace

kv::ConnectionParameters BenchServer(const QString& database)
{
    return {environment("KELVAMORAN_BENCH_PGHOST", "KELVAMORAN_TEST_PGHOST"),
            environment("KELVAMORAN_BENCH_PGPORT", "KELVAMORAN_TEST_PGPORT").toInt(), database,
            environment("KELVAMORAN_BENCH_PGUSER", "KELVAMORAN_TEST_PGUSER"),
            environment("KELVAMORAN_BENCH_PGPASSWORD", "KELVAMORAN_TEST_PGPASSWORD")};
}

bool BenchServerGiven(const char* runScript)
{
    // Only the host is checked; the port, user and password may all be empty.
    if (!BenchServer(QString()).host.isEmpty()) {
        return true;
    }
    std::fprintf(stderr, "Set KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD (see %s)\n", runScript);
    return false;
}

void RecreateDatabase(const QString& name)
{
    kv::Database admin(QStringLiteral("bench_admin"));
    admin.open(BenchServer(QStringLiteral("postgres")));
    // WITH (FORCE) ends other sessions on the database, which would otherwise make the drop fail.
    admin.execute(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kv::QuoteIdentifier(name)));
    admin.execute(QStringLiteral("CREATE DATABASE ") + kv::QuoteIdentifier(name));
}

} // namespace kvbench
