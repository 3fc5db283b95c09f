#!/usr/bin/env bash
# Runs the test suite against a throwaway PostgreSQL cluster on a free port.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}

work=$(mktemp -d /tmp/kelvamoran-test.XXXXXX)
chmod 755 "$work"
cleanup() {
    bash "$here/pgcluster.sh" stop "$work/data" || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

port=$(bash "$here/pgcluster.sh" freeport)
# Byte-order collation, which the suite's expected orders are written for;
# tests of the language-aware order start a private cluster of their own.
bash "$here/pgcluster.sh" init "$work/data" vintaroq c
bash "$here/pgcluster.sh" start "$work/data" "$port" throwaway

export KELVAMORAN_TEST_PGHOST=127.0.0.1
export KELVAMORAN_TEST_PGPORT=$port
export KELVAMORAN_TEST_PGUSER=postgres
export KELVAMORAN_TEST_PGPASSWORD=vintaroq
export KELVAMORAN_PGCLUSTER="$here/pgcluster.sh"
export KELVAMORAN_TEST_WORK="$work"

# A sanitizer build (cmake -DKELVAMORAN_SANITIZE=ON) stops at its first report, with a stack.
if grep -q '^KELVAMORAN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:check_initialization_order=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}
fi

mkdir -p "$build/screenshots"
ctest --test-dir "$build" --output-on-failure -j2 ${CTEST_ARGS:-}
