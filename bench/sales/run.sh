#!/usr/bin/env bash
# Runs the counter-sales benchmarks against a cluster of their own.
#   bench/sales/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-sales).
# Extra arguments for the benchmark binary go in BENCH_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-sales
"$build/bench_sales" ${BENCH_ARGS:-}
