#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it for a while.
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options]
# TARGET: fuzz_scale_parser, fuzz_backup_reader or fuzz_settings_loader.
# Inputs the fuzzer finds go to build-fuzz/corpus/TARGET, crashes to
# build-fuzz/artifacts/TARGET; copy a crash into fuzz/regressions/TARGET once fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
build=${KELVAMORAN_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++-14}" -DKELVAMORAN_FUZZ=ON
fi
cmake --build "$build" -j2 --target "$target"

seeds=$root/fuzz/corpus/$target
if [ ! -d "$seeds" ]; then
    echo "no seed corpus for $target" >&2
    exit 2
fi
work=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$work" "$artifacts"
# Leak checks off: Qt keeps process-wide caches that look like leaks at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
inputs=("$work" "$seeds")
if [ -d "$root/fuzz/regressions/$target" ]; then
    inputs+=("$root/fuzz/regressions/$target")
fi
exec "$build/$target" "${inputs[@]}" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"
