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
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-tickets
QT_QPA_PLATFORM=offscreen "$build/bench_ticket_lists" ${BENCH_ARGS:-}
QT_QPA_PLATFORM=offscreen "$build/bench_tickets" ${BENCH_ARGS:-}
