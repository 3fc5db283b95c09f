#pragma once

#include "db/database.h"

#include <QString>

namespace kvbench {

// The server the benchmarks use: KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD,
// each falling back to its KELVAMORAN_TEST_PG* twin. The host is empty when
// neither is set.
kv::ConnectionParameters BenchServer(const QString& database);

// Whether a server was given; if not, says on stderr how to give one (runScript
// names the script that starts a cluster for the benchmark).
bool BenchServerGiven(const char* runScript);

// Drops the database (closing its sessions) and creates it empty.
void RecreateDatabase(const QString& name);

} // namespace kvbench
