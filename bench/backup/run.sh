#!/usr/bin/env bash
# Runs the backup benchmark against a cluster of its own.
#   bench/backup/run.sh [BUILD_DIR] [TICKETS]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-backup) and is
# kept between runs, so the generated database is made once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tickets=${2:-1000000}
cluster="$root/scripts/pgcluster.sh"
data=${KELVAMORAN_BENCH_DATA:-/tmp/kelvamoran-bench-backup}/data
password=vintaroq

mkdir -p "$(dirname "$data")"
chmod 755 "$(dirname "$data")"
[ -f "$data/PG_VERSION" ] || bash "$cluster" init "$data" "$password"
port=$(bash "$cluster" freeport)
bash "$cluster" start "$data" "$port"
trap 'bash "$cluster" stop "$data"' EXIT INT TERM

export KELVAMORAN_BENCH_PGHOST=127.0.0.1 KELVAMORAN_BENCH_PGPORT=$port
export KELVAMORAN_BENCH_PGUSER=postgres KELVAMORAN_BENCH_PGPASSWORD=$password
"$build/bench_backup" "$tickets"
