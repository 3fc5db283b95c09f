#!/usr/bin/env bash
# `make run`'s script starts the program from the build folder without handing
# that folder to it as an argument; what follows the folder does reach it.
# Usage: check_run_script.sh BUILD SOURCE
set -uo pipefail
build=$1 source=$2
[ -n "${KELVAMORAN_TEST_PGHOST:-}" ] || { echo "FAILED: no test server (run through make test)" >&2; exit 1; }
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/kelvamoran-run.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The script finds the test's server answering; the program's own settings name a
# port that is no number, so it opens its windows and ends without a database (status 3).
cat > "$work/settings.json" << 'JSON'
{ "Kelvamoran": { "SQLConnection": { "type": "text", "value": "127.0.0.1" },
                  "SQLport": { "type": "text", "value": "54x2" } } }
JSON
run() {
    KELVAMORAN_PGHOST=$KELVAMORAN_TEST_PGHOST KELVAMORAN_PGPORT=$KELVAMORAN_TEST_PGPORT \
        KELVAMORAN_SETTINGS="$work/settings.json" QT_QPA_PLATFORM=offscreen \
        KELVAMORAN_EXIT_AFTER_START=1 bash "$source/scripts/run.sh" "$@" 2>&1
}

out=$(run "$build")
status=$?
[ "$status" -eq 3 ] || fail "started with its build folder, the program ended with $status: $out"
grep -q "Unexpected argument" <<< "$out" && fail "the build folder reached the program: $out"
grep -q "Help file not found" <<< "$out" && fail "the program did not start in the build folder: $out"

out=$(run "$build" --site-publsh)
status=$?
[ "$status" -eq 2 ] && grep -q "Unknown option: --site-publsh" <<< "$out" \
    || fail "an argument after the folder did not reach the program ($status): $out"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "run.sh starts the program with only the arguments meant for it"
