#!/usr/bin/env bash
# Runs the ticket benchmarks against a cluster of their own (shared with bench/db).
#   bench/tickets/run.sh [BUILD_DIR]
# KELVAMORAN_BENCH_SIZES picks the ticket counts (default 1000000); the generated
# database "kvbench_tickets_<n>" is kept between runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cluster="$root/scripts/pgcluster.sh"
data=${KELVAMORAN_BENCH_DATA:-/tmp/kelvamoran-bench}/data
password=vintaroq

mkdir -p "$(dirname "$data")"
chmod 755 "$(dirname "$data")"
[ -f "$data/PG_VERSION" ] || bash "$cluster" init "$data" "$password"
port=$(bash "$cluster" freeport)
bash "$cluster" start "$data" "$port"
trap 'bash "$cluster" stop "$data"' EXIT INT TERM

export KELVAMORAN_BENCH_PGHOST=127.0.0.1 KELVAMORAN_BENCH_PGPORT=$port
export KELVAMORAN_BENCH_PGUSER=postgres KELVAMORAN_BENCH_PGPASSWORD=$password
QT_QPA_PLATFORM=offscreen "$build/bench_tickets" ${BENCH_ARGS:-}
