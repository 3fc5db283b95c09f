#!/usr/bin/env bash
# The files the package installs for the desktop and for `man`, checked as
# the distribution's own tools check them. Usage: check_package_files.sh BUILD SOURCE
set -uo pipefail
build=$1 source=$2
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

id=invalid.kelvamoran.Kelvamoran
for page in kelvamoran kelvamoran-scale-sim kelvamoran-scale-monitor; do
    file=$build/packaging/man/$page.1.gz
    [ -f "$file" ] || { fail "$file was not built"; continue; }
    # man -l renders it; groff's warnings (bad macros, lines it cannot set) count as failures.
    rendered=$(MANWIDTH=80 man -l "$file" 2>/dev/null) || fail "man -l $page"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" <<< "$rendered" || fail "$page has no $section section"
    done
done

# Every option that --help of a program names has its entry in that program's page.
for program in kelvamoran kelvamoran-scale-sim kelvamoran-scale-monitor; do
    page=$(MANWIDTH=200 man -l "$build/packaging/man/$program.1.gz" 2>/dev/null)
    options=$("$build/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || fail "$program --help names no option"
    for option in $options; do
        grep -q -- "$option" <<< "$page" || fail "$program: $option is missing from its manual page"
    done
done

desktop-file-validate "$source/packaging/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$source/packaging/$id.metainfo.xml" || fail "appstreamcli validate"

for size in 64 128; do
    png=$build/packaging/icons/$size/$id.png
    [ -f "$png" ] || { fail "$png was not built"; continue; }
    # PNG header: width and height are big-endian words at bytes 16 and 20.
    dimensions=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dimensions" = "${size}x${size}" ] || fail "$png is $dimensions"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "manual pages, desktop entry, metadata and icons are sound"
