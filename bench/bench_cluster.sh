# Sourced by the benchmarks' run.sh: starts their own PostgreSQL cluster, kept in
# $KELVAMORAN_BENCH_DATA (else the folder given) between runs so generated databases are
# made once, stops it when the script ends, and exports where the benchmarks connect.
#   start_bench_cluster DEFAULT_FOLDER
start_bench_cluster() {
    local cluster data password=vintaroq
    cluster="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/pgcluster.sh"
    data=${KELVAMORAN_BENCH_DATA:-$1}/data
    mkdir -p "$(dirname "$data")"
    chmod 755 "$(dirname "$data")"
    [ -f "$data/PG_VERSION" ] || bash "$cluster" init "$data" "$password"
    BENCH_PORT=$(bash "$cluster" freeport)
    BENCH_PASSWORD=$password
    bash "$cluster" start "$data" "$BENCH_PORT" throwaway
    # shellcheck disable=SC2064 # the folders are fixed now
    trap "bash '$cluster' stop '$data'" EXIT INT TERM
    export KELVAMORAN_BENCH_PGHOST=127.0.0.1 KELVAMORAN_BENCH_PGPORT=$BENCH_PORT
    export KELVAMORAN_BENCH_PGUSER=postgres KELVAMORAN_BENCH_PGPASSWORD=$password
}
