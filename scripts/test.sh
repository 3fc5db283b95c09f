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
bash "$here/pgcluster.sh" start "$work/data" "$port"

export KELVAMORAN_TEST_PGHOST=127.0.0.1
export KELVAMORAN_TEST_PGPORT=$port
export KELVAMORAN_TEST_PGUSER=postgres
export KELVAMORAN_TEST_PGPASSWORD=vintaroq
export KELVAMORAN_PGCLUSTER="$here/pgcluster.sh"
export KELVAMORAN_TEST_WORK="$work"

mkdir -p "$build/screenshots"
ctest --test-dir "$build" --output-on-failure -j2 ${CTEST_ARGS:-}
