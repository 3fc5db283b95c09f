#!/usr/bin/env bash
# Runs the camera benchmark against a cluster of its own.
#   bench/camera/run.sh [BUILD_DIR]
# The cluster lives in $KELVAMORAN_BENCH_DATA (default /tmp/kelvamoran-bench-camera) and is
# kept between runs; extra arguments in BENCH_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/bench/bench_cluster.sh"
start_bench_cluster /tmp/kelvamoran-bench-camera
QT_QPA_PLATFORM=offscreen "$build/bench_camera" ${BENCH_ARGS:-}
