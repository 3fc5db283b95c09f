#pragma once

#include "db/database.h"

#include <QString>

namespace kvbench {

// The server the benchmarks use: KELVAMORAN_BENCH_PGHOST/PORT/USER/PASSWORD,
// each falling back to its KELVAMORAN_TEST_PG* twin. The host is empty when
// neither is set.
kv::ConnectionParameters BenchServer(const QString& database);

// Drops the database (closing its sessions) and creates it empty.
void RecreateDatabase(const QString& name);

} // namespace kvbench
