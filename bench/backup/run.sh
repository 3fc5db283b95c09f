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
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-backup
"$build/bench_backup" "$tickets"
