#!/usr/bin/env bash
# A PostgreSQL cluster for the program and its tests.
#   pgcluster.sh init  DIR PASSWORD [icu|c]
#                                     a throwaway cluster for tests and benchmarks: role
#                                     postgres has PASSWORD; UTF-8, sorting text the way people
#                                     read it (ICU, the default) or in byte order (c)
#   pgcluster.sh start DIR PORT [throwaway]
#                                     start it on 127.0.0.1:PORT, sockets in DIR; durable unless
#                                     "throwaway" (no fsync: a power cut may lose the cluster)
#   pgcluster.sh stop  DIR            stop it (quietly does nothing when it is not running)
#   pgcluster.sh site  DIR PORT SETTINGS
#                                     the private cluster of `make run`: created when missing
#                                     (superuser only over DIR's socket, the program's database
#                                     owned by a role that is no superuser), started durable,
#                                     and the program's settings file pointed at it
#   pgcluster.sh admin DIR PORT       run the SQL on stdin as the superuser of a cluster made
#                                     by `site` (over its socket, as the server's own user)
#   pgcluster.sh freeport             print a TCP port nothing listens on
# PostgreSQL refuses to run as root, so as root the server runs as the postgres user.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# The role and database the program uses on a private cluster.
owner_role=kelvamoran
program_database=Kelvamoran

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

server_os_user() {
    if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

locale_options() {
    case "$1" in
    icu) echo "--locale=C.UTF-8 --locale-provider=icu --icu-locale=und" ;;
    c) echo "--locale=C.UTF-8" ;;
    *) echo "unknown collation $1 (icu or c)" >&2; exit 2 ;;
    esac
}

make_data_dir() {
    mkdir -p "$1"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$1"
    chmod 700 "$1"
}

# initdb DIR LOG ARGS...: the server binaries' initdb, its output kept in LOG.
run_initdb() {
    local dir=$1 log=$2
    shift 2
    as_server_user "$(pg_bindir)/initdb" -D "$dir" -U postgres --encoding=UTF8 "$@" > "$log" 2>&1 ||
        { cat "$log" >&2; return 1; }
}

start_server() {
    local dir=$1 port=$2 extra=$3
    # What the server said goes with a failed start, so the reason is seen.
    as_server_user "$(pg_bindir)/pg_ctl" -D "$dir" -w -t 120 -l "$dir/server.log" \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200$extra" \
        start > /dev/null || { tail -n 20 "$dir/server.log" >&2; return 1; }
}

# psql as the superuser over the socket in DIR (peer authentication), statements on stdin.
admin_psql() {
    local dir=$1 port=$2
    shift 2
    as_server_user "$(pg_bindir)/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres \
        -d postgres "$@"
}

# The marker of a cluster made by `site`: its superuser has no password.
site_marker() { echo "$1/kelvamoran-site"; }

create_site_cluster() {
    local dir=$1
    make_data_dir "$dir"
    # shellcheck disable=SC2046 # the options are words
    run_initdb "$dir" "$dir.init.log" --auth-local=peer --auth-host=scram-sha-256 $(locale_options icu)
    # The superuser has no password and is reached only over the socket in the data
    # folder, which only the server's own user can open; the program's role logs in
    # over TCP with its password.
    as_server_user tee "$dir/pg_hba.conf" > /dev/null <<HBA
# TYPE  DATABASE  USER      ADDRESS       METHOD
local   all       postgres                peer map=admin
host    all       postgres  127.0.0.1/32  reject
host    all       postgres  ::1/128       reject
host    all       all       127.0.0.1/32  scram-sha-256
host    all       all       ::1/128       scram-sha-256
HBA
    printf 'admin  %s  postgres\n' "$(server_os_user)" | as_server_user tee "$dir/pg_ident.conf" > /dev/null
    as_server_user touch "$(site_marker "$dir")"
}

# Gives the owner role (made when missing, never a superuser) a new random password and
# makes sure it owns the program's database; prints the password.
renew_owner() {
    local dir=$1 port=$2 password
    password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 32)
    # The password goes through stdin and a psql variable, never a command line.
    admin_psql "$dir" "$port" > /dev/null <<SQL
\set password '$password'
SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = '$owner_role') AS missing_role \gset
\if :missing_role
CREATE ROLE "$owner_role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION;
\endif
ALTER ROLE "$owner_role" NOSUPERUSER PASSWORD :'password';
SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_database WHERE datname = '$program_database') AS missing_database \gset
\if :missing_database
CREATE DATABASE "$program_database" OWNER "$owner_role";
\endif
SQL
    echo "$password"
}

cmd=${1:-}
case "$cmd" in
init)
    dir=$2 password=$3 collation=${4:-icu}
    options=$(locale_options "$collation")
    make_data_dir "$dir"
    pwfile=$(mktemp)
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
    # shellcheck disable=SC2086 # the options are words
    run_initdb "$dir" "$dir.init.log" --auth=scram-sha-256 --pwfile="$pwfile" $options ||
        { rm -f "$pwfile"; exit 1; }
    rm -f "$pwfile"
    ;;
start)
    dir=$2 port=$3 mode=${4:-durable}
    case "$mode" in
    durable) start_server "$dir" "$port" "" ;;
    throwaway) start_server "$dir" "$port" " -c fsync=off" ;;
    *) echo "unknown start mode $mode (durable or throwaway)" >&2; exit 2 ;;
    esac
    ;;
stop)
    dir=$2
    bin=$(pg_bindir)
    if [ -f "$dir/postmaster.pid" ]; then
        as_server_user "$bin/pg_ctl" -D "$dir" -m fast -w stop > /dev/null 2>&1 || true
    fi
    ;;
site)
    dir=$2 port=$3 settings=$4
    fresh=no
    if [ ! -f "$dir/PG_VERSION" ]; then
        echo "Creating a private PostgreSQL cluster in $dir."
        mkdir -p "$(dirname "$dir")"
        create_site_cluster "$dir"
        fresh=yes
    fi
    if ! as_server_user "$(pg_bindir)/pg_ctl" -D "$dir" status > /dev/null 2>&1; then
        echo "Starting the private PostgreSQL cluster on port $port."
        start_server "$dir" "$port" ""
    fi
    if [ ! -f "$(site_marker "$dir")" ]; then
        cat >&2 <<MSG
This cluster was made by an older version: its role postgres has the program's old
default password and anyone on this computer can log in with it. Set a password of
your own (ALTER ROLE postgres PASSWORD ...) and store it in the program's settings.
MSG
        exit 0
    fi
    answer=$(python3 "$here/site_settings.py" check "$settings" "$port" "$owner_role")
    if [ "$answer" = elsewhere ] || { [ "$answer" = keep ] && [ "$fresh" = no ]; }; then
        [ "$answer" = elsewhere ] && echo "The settings in $settings name another server; they are left as they are."
        exit 0
    fi
    password=$(renew_owner "$dir" "$port")
    printf '%s' "$password" |
        python3 "$here/site_settings.py" write "$settings" "$port" "$owner_role" "$program_database"
    echo "The settings in $settings now connect as role $owner_role to the database $program_database."
    ;;
admin)
    dir=$2 port=$3
    admin_psql "$dir" "$port"
    ;;
freeport)
    # Below the range the kernel hands out to outgoing connections, so a client's
    # socket cannot be holding the port when the server binds it.
    low=32768
    read -r low _ < /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
    [ "$low" -gt 11024 ] || low=61000
    for _ in $(seq 1 200); do
        if [ "$low" -eq 61000 ]; then
            port=$(( 61000 + RANDOM % 4000 ))
        else
            port=$(( 10000 + RANDOM % (low - 10000) ))
        fi
        if ! port_in_use "$port"; then
            echo "$port"
            exit 0
        fi
    done
    echo "no free port found" >&2
    exit 1
    ;;
*)
    sed -n '2,19p' "$0" >&2
    exit 2
    ;;
esac
