#!/usr/bin/env bash
# A private PostgreSQL cluster for the program and its tests.
#   pgcluster.sh init  DIR PASSWORD [icu|c]
#                                     create a cluster whose role postgres has PASSWORD;
#                                     UTF-8, sorting text the way people read it (ICU, the
#                                     default) or in byte order (c)
#   pgcluster.sh start DIR PORT       start it on 127.0.0.1:PORT, sockets in DIR
#   pgcluster.sh stop  DIR            stop it (quietly does nothing when it is not running)
#   pgcluster.sh freeport             print a TCP port nothing listens on
# PostgreSQL refuses to run as root, so as root the server runs as the postgres user.
set -euo pipefail

pg_bindir() {
    local newest
    newest=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -n "$newest" ] || { echo "PostgreSQL server binaries not found (package postgresql)" >&2; exit 1; }
    echo "$newest"
}

as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

cmd=${1:-}
case "$cmd" in
init)
    dir=$2 password=$3 collation=${4:-icu}
    bin=$(pg_bindir)
    case "$collation" in
    icu) locale_options=(--locale=C.UTF-8 --locale-provider=icu --icu-locale=und) ;;
    c) locale_options=(--locale=C.UTF-8) ;;
    *) echo "unknown collation $collation (icu or c)" >&2; exit 2 ;;
    esac
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    chmod 700 "$dir"
    pwfile=$(mktemp)
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
    as_server_user "$bin/initdb" -D "$dir" -U postgres --auth=scram-sha-256 --pwfile="$pwfile" \
        --encoding=UTF8 "${locale_options[@]}" > "$dir.init.log" 2>&1 || { cat "$dir.init.log" >&2; rm -f "$pwfile"; exit 1; }
    rm -f "$pwfile"
    ;;
start)
    dir=$2 port=$3
    bin=$(pg_bindir)
    as_server_user "$bin/pg_ctl" -D "$dir" -w -t 60 -l "$dir/server.log" \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start > /dev/null
    ;;
stop)
    dir=$2
    bin=$(pg_bindir)
    if [ -f "$dir/postmaster.pid" ]; then
        as_server_user "$bin/pg_ctl" -D "$dir" -m fast -w stop > /dev/null 2>&1 || true
    fi
    ;;
freeport)
    for _ in $(seq 1 200); do
        port=$(( 20000 + RANDOM % 40000 ))
        if ! port_in_use "$port"; then
            echo "$port"
            exit 0
        fi
    done
    echo "no free port found" >&2
    exit 1
    ;;
*)
    sed -n '2,10p' "$0" >&2
    exit 2
    ;;
esac
