#!/usr/bin/env bash
# Runs the database benchmarks against a cluster of their own.
#   bench/db/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench) and is
# kept between runs, so the generated databases (up to a million tickets) are made once.
# Extra arguments for the benchmark binary go in BENCH_ARGS (e.g. --benchmark_filter=1000000).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench
"$build/bench_db_queries" ${BENCH_ARGS:-}
"$build/bench_db_round_trips"
bash "$here/startup_time.sh" "$build" 127.0.0.1 "$BENCH_PORT" "$BENCH_PASSWORD" "${STARTUP_RUNS:-10}"
