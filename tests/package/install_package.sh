#!/usr/bin/env bash
# Builds the Debian package from the binaries already in the build folder,
# installs it on this machine with apt-get, runs the installed programs
# without a display against a database server of the test's own, runs lintian,
# then purges the package and checks that nothing of it is left.
# Usage: install_package.sh BUILD
# Exit 77 (skipped) when this machine cannot install packages: not root, or no apt-get.
set -uo pipefail
build=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get > /dev/null; then
    echo "SKIPPED: installing a package needs root and apt-get (run as root to check the package)."
    exit 77
fi
if dpkg-query -W -f='${Status}' kelvamoran 2> /dev/null | grep -q "ok installed"; then
    echo "FAILED: a kelvamoran package is installed already; this test would remove it." >&2
    exit 1
fi

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/kelvamoran-package.XXXXXX)
chmod 755 "$work"
cluster=$work/data
installed=0
cleanup() {
    [ "$installed" -eq 1 ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kelvamoran > /dev/null 2>&1
    [ -n "${KELVAMORAN_PGCLUSTER:-}" ] && bash "$KELVAMORAN_PGCLUSTER" stop "$cluster"
    rm -rf "$work"
}
trap cleanup EXIT

# The package, from what the build folder holds (cpack builds nothing).
rm -f "$build"/kelvamoran_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/kelvamoran_*_*.deb 2> /dev/null)
[ "$(wc -w <<< "$deb")" -eq 1 ] || { echo "FAILED: cpack made no single kelvamoran_<version>_<arch>.deb" >&2; exit 1; }
echo "package: $deb"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kelvamoran_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libqt6serialport6 libqt6sql6-psql; do
    grep -q "$needed" <<< "$depends" || fail "Depends lacks $needed: $depends"
done
grep -q postgresql <<< "$(dpkg-deb -f "$deb" Recommends)" || fail "postgresql is not recommended"

# lintian: no errors (warnings are printed for the record).
lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1
cat "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; echo "FAILED: apt-get install" >&2; exit 1; }
installed=1
dpkg -L kelvamoran > "$work/files"

# Every file where the installer expects it.
id=invalid.kelvamoran.Kelvamoran
for file in /usr/bin/kelvamoran /usr/bin/kelvamoran-scale-sim /usr/bin/kelvamoran-scale-monitor \
    "/usr/share/kelvamoran/Kelvamoran Help.html" /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/icons/hicolor/64x64/apps/$id.png /usr/share/icons/hicolor/128x128/apps/$id.png \
    /usr/share/man/man1/kelvamoran.1.gz /usr/share/man/man1/kelvamoran-scale-sim.1.gz \
    /usr/share/man/man1/kelvamoran-scale-monitor.1.gz /usr/share/doc/kelvamoran/copyright \
    /lib/systemd/system/kelvamoran-backup.service /lib/systemd/system/kelvamoran-backup.timer \
    /etc/kelvamoran/backup.conf; do
    [ -f "$file" ] || fail "not installed: $file"
done
grep -qx /etc/kelvamoran/backup.conf < <(dpkg-query --control-show kelvamoran conffiles 2>/dev/null | awk '{print $1}') \
    || fail "backup.conf is not a configuration file of the package"

# The installed programs answer without a display or a database.
for program in kelvamoran kelvamoran-scale-sim kelvamoran-scale-monitor; do
    out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "/usr/bin/$program" --version 2>&1)
    [ "$out" = "$program $version" ] || fail "$program --version said: $out"
done

# A database server of the test's own, with the program's default password.
[ -n "${KELVAMORAN_PGCLUSTER:-}" ] || { echo "FAILED: KELVAMORAN_PGCLUSTER is not set (run through make test)" >&2; exit 1; }
port=$(bash "$KELVAMORAN_PGCLUSTER" freeport)
bash "$KELVAMORAN_PGCLUSTER" init "$cluster" vintaroq c > /dev/null && bash "$KELVAMORAN_PGCLUSTER" start "$cluster" "$port" \
    || { echo "FAILED: no database server" >&2; exit 1; }
cat > "$work/settings.json" << JSON
{ "Kelvamoran": { "SQLConnection": { "type": "text", "value": "127.0.0.1" },
                  "SQLport": { "type": "text", "value": "$port" } } }
JSON
headless() {
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        KELVAMORAN_SETTINGS="$work/settings.json" "$@")
}

# Started in a folder without the help page, the installed program finds the installed one.
out=$(headless env QT_QPA_PLATFORM=offscreen KELVAMORAN_EXIT_AFTER_START=1 /usr/bin/kelvamoran 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status: $out"
grep -q "Help file not found" <<< "$out" && fail "the installed help page was not found: $out"

out=$(headless /usr/bin/kelvamoran --backup "$work/backup" 2>&1) || fail "--backup: $out"
[ -s "$work/backup/Tickets.bak" ] || fail "--backup wrote no Tickets.bak: $out"
out=$(headless /usr/bin/kelvamoran --report goods --from 2026-01-01 --to 2026-12-31 \
    --csv "$work/goods.csv" --pdf "$work/goods.pdf" 2>&1) || fail "--report: $out"
[ -s "$work/goods.csv" ] && [ -s "$work/goods.pdf" ] || fail "--report wrote no files: $out"
out=$(headless /usr/bin/kelvamoran --site-publsh 2>&1)
status=$?
[ "$status" -eq 2 ] && grep -q "Usage:" <<< "$out" || fail "an unknown option gave status $status: $out"

# The nightly backup units are sound and left disabled.
if command -v systemd-analyze > /dev/null; then
    systemd-analyze verify /lib/systemd/system/kelvamoran-backup.service \
        /lib/systemd/system/kelvamoran-backup.timer > "$work/verify.log" 2>&1 \
        || fail "systemd-analyze verify: $(cat "$work/verify.log")"
fi
[ -e /etc/systemd/system/timers.target.wants/kelvamoran-backup.timer ] && fail "the backup timer was enabled"

# Purged, nothing of it is left.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kelvamoran > "$work/apt.log" 2>&1 || fail "apt-get purge: $(cat "$work/apt.log")"
installed=0
while IFS= read -r path; do
    [ -d "$path" ] && continue
    [ -e "$path" ] && fail "left after purge: $path"
done < "$work/files"
for folder in /usr/share/kelvamoran /usr/share/doc/kelvamoran /etc/kelvamoran; do
    [ -e "$folder" ] && fail "left after purge: $folder"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the package builds, installs, runs, passes lintian and purges cleanly"
