#!/usr/bin/env bash
# Makes sure a PostgreSQL server answers, then starts the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
# The build folder is ours; what follows it goes to the program.
[ $# -gt 0 ] && shift

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<MSG
No display is available, so the program's windows cannot be shown.
Run it under a virtual X display instead:
    xvfb-run -a -s "-screen 0 1280x1024x24" make run
or headless without any window:
    QT_QPA_PLATFORM=offscreen make run
MSG
    exit 1
fi

host=${KELVAMORAN_PGHOST:-localhost}
port=${KELVAMORAN_PGPORT:-5432}

if pg_isready -q -h "$host" -p "$port" 2>/dev/null; then
    echo "Using the PostgreSQL server at $host:$port."
else
    if [ "$(id -u)" -eq 0 ]; then
        data=/var/lib/kelvamoran/pgdata
    else
        data=${XDG_DATA_HOME:-$HOME/.local/share}/Kelvamoran/pgdata
    fi
    # Where the program keeps its settings (see "Settings" in docs/installer-guide.md).
    settings=${KELVAMORAN_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/Kelvamoran/settings.json}
    bash "$here/pgcluster.sh" site "$data" "$port" "$settings"
fi

cd "$build"
exec ./kelvamoran "$@"
