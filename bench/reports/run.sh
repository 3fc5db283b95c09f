#!/usr/bin/env bash
# Runs the report benchmarks against a cluster of their own.
#   bench/reports/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-reports) and
# is kept between runs, so the million-ticket database is made once.
# Extra arguments for the benchmark binary go in BENCH_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cluster="$root/scripts/pgcluster.sh"
data=${KELVAMORAN_BENCH_DATA:-/tmp/kelvamoran-bench-reports}/data
password=vintaroq

mkdir -p "$(dirname "$data")"
chmod 755 "$(dirname "$data")"
[ -f "$data/PG_VERSION" ] || bash "$cluster" init "$data" "$password"
port=$(bash "$cluster" freeport)
bash "$cluster" start "$data" "$port"
trap 'bash "$cluster" stop "$data"' EXIT INT TERM

export KELVAMORAN_BENCH_PGHOST=127.0.0.1 KELVAMORAN_BENCH_PGPORT=$port
export KELVAMORAN_BENCH_PGUSER=postgres KELVAMORAN_BENCH_PGPASSWORD=$password
"$build/bench_reports" ${BENCH_ARGS:-}
