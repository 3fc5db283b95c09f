#!/usr/bin/env bash
# Start-up time of the program, from process start until its main window is up,
# against a server that already holds the database "Kelvamoran".
#   startup_time.sh BUILD_DIR HOST PORT PASSWORD [RUNS]
# The first start (which may create the database) is not counted.
set -euo pipefail
build=$1 host=$2 port=$3 password=$4 runs=${5:-10}
program="$build/kelvamoran"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings="$work/settings.json"
python3 - "$settings" "$host" "$port" "$password" <<'PY'
import json, sys
path, host, port, password = sys.argv[1:]
text = lambda v: {"type": "text", "value": v}
json.dump({"Kelvamoran": {"SQLConnection": text(host), "SQLport": text(port),
                          "SQLPassword": text(password)}}, open(path, "w"))
PY
chmod 600 "$settings"

start_once() {
    KELVAMORAN_SETTINGS="$settings" KELVAMORAN_EXIT_AFTER_START=1 QT_QPA_PLATFORM=offscreen \
        "$program" > /dev/null 2> "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
    # An unattended start writes every operator message to standard error; a clean start none.
    if grep -Eq '^(Message|Error|Question)' "$work/stderr"; then
        cat "$work/stderr" >&2
        exit 1
    fi
}

start_once
times=()
for _ in $(seq 1 "$runs"); do
    begin=$(date +%s%N)
    start_once
    end=$(date +%s%N)
    times+=($(( (end - begin) / 1000000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
    { t[NR] = $1; sum += $1 }
    END { printf "start-up over %d runs: min %d ms, median %d ms, mean %.0f ms, max %d ms\n",
                 runs, t[1], t[int((NR + 1) / 2)], sum / NR, t[NR] }'
