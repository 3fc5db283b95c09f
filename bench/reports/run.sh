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
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-reports
"$build/bench_reports" ${BENCH_ARGS:-}
