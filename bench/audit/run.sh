#!/usr/bin/env bash
# Runs the audit benchmarks against a cluster of its own.
#   bench/audit/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-audit) and is
# kept between runs, so the events are appended once. Sizes go in KELVAMORAN_BENCH_SIZES.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-audit
"$build/bench_audit"
"$build/bench_audit_window"
