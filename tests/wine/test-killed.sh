#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks that a test under Wine leaves nothing behind when it does not end by itself: run-wine.sh
# (or the runner given) with a Windows program open, killed as ctest kills a test past its time,
# and interrupted from the terminal. Afterwards no process of its Wine may run (Wine's server and
# system processes included), and its prefix and its server's folder must be gone. Run it as the
# tests under Wine run: inside tests/netns/run.sh and tests/e2e/run-e2e.sh.
set -euo pipefail
runner=${1:-$(dirname "$0")/run-wine.sh}
work=$(mktemp -d)
prefix=
trap 'leftovers_away; rm -rf "$work"' EXIT

# The processes whose environment names the prefix: the command, Wine's programs and its server.
traces() {
    grep -lszxF "WINEPREFIX=$1" /proc/[0-9]*/environ | cut -d/ -f3 || true
}

children() {
    local stat line rest fields
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        rest=${line##*) }
        read -r -a fields <<<"$rest"
        [ "${fields[1]}" != "$1" ] || basename "$(dirname "$stat")"
    done
}

# As ctest ends a test past its time: the process stopped, then its descendants, found by their
# parents, and last itself, killed outright.
kill_tree() {
    local child
    kill -STOP "$1" 2>/dev/null || return 0
    for child in $(children "$1"); do
        kill_tree "$child"
    done
    kill -KILL "$1" 2>/dev/null || true
}

# What a failed check left running or on disk goes, so that the failure is all it leaves.
leftovers_away() {
    [ -n "$prefix" ] || return 0
    if [ -n "$(traces "$prefix")" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
        local pid
        for pid in $(traces "$prefix"); do kill -KILL "$pid" 2>/dev/null || true; done
    fi
    rm -rf "$prefix"
}

failures=0
for how in killed interrupted; do
    : >"$work/prefix"
    # A group of its own, as a test's command has in a terminal.
    setsid "$runner" sh -c 'echo "$WINEPREFIX" >"$1"; exec wine notepad.exe' sh "$work/prefix" \
        >"$work/log" 2>&1 </dev/null &
    top=$!

    deadline=$((SECONDS + 300))
    ready=
    until [ -n "$ready" ]; do
        prefix=$(cat "$work/prefix")
        if [ -n "$prefix" ]; then
            for pid in $(traces "$prefix"); do
                if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qi 'notepad\.exe'; then
                    ready=1
                fi
            done
        fi
        if [ -z "$ready" ] && { [ $SECONDS -ge $deadline ] || ! kill -0 $top 2>/dev/null; }; then
            echo "FAIL ($how): the Windows program did not start under $runner:" >&2
            cat "$work/log" >&2
            exit 1
        fi
        [ -n "$ready" ] || sleep 0.2
    done
    server=server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")
    # Debian's Wine keeps the server's folder in one of the prefix's own, which the prefix names.
    named=$(cat "$prefix/wineserver" 2>/dev/null || true)

    case $how in
    killed) kill_tree $top ;;
    interrupted) kill -INT -- -$top ;;
    esac
    wait $top 2>/dev/null || true

    # Whatever cleans up has a generous while for it.
    deadline=$((SECONDS + 120))
    while :; do
        left=$(traces "$prefix")
        server_left=$(find /tmp -maxdepth 4 -name "$server" 2>/dev/null || true)
        if [ -n "$named" ] && [ -e "${TMPDIR:-/tmp}/$named" ] && [ -z "$server_left" ]; then
            server_left=${TMPDIR:-/tmp}/$named
        fi
        if [ -z "$left$server_left" ] && [ ! -e "$prefix" ] || [ $SECONDS -ge $deadline ]; then
            break
        fi
        sleep 0.2
    done
    if [ -n "$left" ] || [ -e "$prefix" ] || [ -n "$server_left" ]; then
        echo "FAIL ($how): left behind:" >&2
        for pid in $left; do
            echo "  process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
        done
        [ ! -e "$prefix" ] || echo "  the prefix $prefix ($(du -sh "$prefix" | cut -f1))" >&2
        if [ -n "$server_left" ]; then
            echo "  Wine's server folder $server_left:" >&2
            ls -laR --time-style=full-iso "$server_left" >&2
        fi
        failures=$((failures + 1))
    else
        echo "PASS ($how): nothing left behind"
    fi
    leftovers_away
    [ -z "$server_left" ] || rm -rf "$server_left"
    case $named in
    wine-??????) rm -rf "${TMPDIR:-/tmp}/$named" ;;
    esac
    prefix=
done
[ $failures -eq 0 ]
