#!/usr/bin/env bash
# Runs the ticket benchmarks against a cluster of their own.
#   bench/tickets/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-tickets) and
# is kept between runs, so the generated databases are made once. Sizes go in
# KELVAMORAN_BENCH_SIZES (default 10000,100000,1000000 for the lists, 1000000 for the
# saves); extra arguments in BENCH_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cluster="$root/scripts/pgcluster.sh"
data=${KELVAMORAN_BENCH_DATA:-/tmp/kelvamoran-bench-tickets}/data
password=vintaroq

mkdir -p "$(dirname "$data")"
chmod 755 "$(dirname "$data")"
[ -f "$data/PG_VERSION" ] || bash "$cluster" init "$data" "$password"
port=$(bash "$cluster" freeport)
bash "$cluster" start "$data" "$port"
trap 'bash "$cluster" stop "$data"' EXIT INT TERM

export KELVAMORAN_BENCH_PGHOST=127.0.0.1 KELVAMORAN_BENCH_PGPORT=$port
export KELVAMORAN_BENCH_PGUSER=postgres KELVAMORAN_BENCH_PGPASSWORD=$password
QT_QPA_PLATFORM=offscreen "$build/bench_ticket_lists" ${BENCH_ARGS:-}
QT_QPA_PLATFORM=offscreen "$build/bench_tickets" ${BENCH_ARGS:-}
