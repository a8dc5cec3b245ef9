#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks scripts/own-session.sh as ./test.sh uses it for the Windows build, a caller starting it
# in the background and waiting for it at its end:
#   status         the wait gives the command's exit status, and the command has a session of
#                  its own;
#   caller killed  the caller is killed outright while the command runs: nothing of the session
#                  is left, the command's own children included;
#   number reused  the command ends and is waited for, then another program's process group gets
#                  the same number: the caller's end leaves it alone;
#   lowest         with --lowest the command runs at niceness 19, and so does its session's
#                  scheduling group where the kernel makes one (autogroup), also when another
#                  group's was just changed.
# Runs in a process namespace of its own, where the number of the next process can be chosen.
set -euo pipefail
if [ "${VARNEX_IN_OWN_PIDS:-}" != 1 ]; then
    export VARNEX_IN_OWN_PIDS=1
    exec unshare --user --map-root-user --pid --fork --kill-child --mount-proc "$0" "$@"
fi
own_session=$(cd "$(dirname "$0")/../.." && pwd)/scripts/own-session.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL ($1): $2" >&2
    failures=$((failures + 1))
}

# A field of a process's stat line, counted from its state (1) on: 2 parent, 3 group, 4 session.
stat_field() {
    local line fields
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
    read -r -a fields <<<"${line##*) }"
    echo "${fields[$2 - 1]}"
}

in_session() {
    local stat pid
    for stat in /proc/[0-9]*/stat; do
        pid=$(basename "$(dirname "$stat")")
        [ "$(stat_field "$pid" 4)" != "$1" ] || echo "$pid"
    done
}

# Waits a generous while for a condition.
wait_for() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# status
"$own_session" sh -c 'read -r line </proc/self/stat; echo "$line" >"$1"; exit 7' sh \
    "$work/stat" &
leader=$!
status=0
wait $leader || status=$?
[ $status -eq 7 ] || fail status "the wait gave $status, not the command's 7"
line=$(cat "$work/stat")
read -r -a fields <<<"${line##*) }"
[ "${fields[3]}" = "$leader" ] || fail status "the command's session is ${fields[3]}, not $leader"

# caller killed
bash -c '"$1" sh -c "sleep 1000 & exec sleep 1000" & echo $! >"$2"; wait' caller \
    "$own_session" "$work/leader" &
caller=$!
wait_for test -s "$work/leader"
session=$(cat "$work/leader")
two_sleeps() {
    local pid count=0
    for pid in $(in_session "$session"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != sleep ] || count=$((count + 1))
    done
    [ $count -eq 2 ]
}
if ! wait_for two_sleeps; then
    fail "caller killed" "the command did not start"
else
    kill -KILL $caller
    wait $caller 2>/dev/null || true
    session_gone() { [ -z "$(in_session "$session")" ]; }
    wait_for session_gone || fail "caller killed" "left running: $(in_session "$session" | xargs)"
fi

# number reused
mkfifo "$work/number" "$work/go"
bash -c '"$1" true & leader=$!; wait $leader; echo $leader >"$2"; read -r _ <"$3"' caller \
    "$own_session" "$work/number" "$work/go" &
caller=$!
read -r -t 60 number <"$work/number"
echo $((number - 1)) >/proc/sys/kernel/ns_last_pid
setsid sleep 1000 &
stranger=$!
if [ $stranger != "$number" ]; then
    fail "number reused" "another program got $stranger, not $number"
else
    leads_group() { [ "$(stat_field $stranger 3)" = $stranger ]; }
    wait_for leads_group
    echo go >"$work/go"
    wait $caller
    kill -0 $stranger 2>/dev/null || fail "number reused" "the caller's end killed another program"
fi
kill $stranger 2>/dev/null || true

# lowest (twice in a row: the kernel refuses a second change of a group's niceness within a
# tenth of a second of the first, made by whoever, to a process without CAP_SYS_ADMIN, as here)
"$own_session" --lowest true || fail lowest "the first of two in a row failed"
"$own_session" --lowest sh -c 'nice >"$1"; cat /proc/self/autogroup >>"$1" 2>/dev/null || true' \
    sh "$work/lowest"
[ "$(head -n1 "$work/lowest")" = 19 ] || fail lowest "the command's niceness is $(head -n1 "$work/lowest")"
if [ "$(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null)" = 1 ]; then
    case $(sed -n 2p "$work/lowest") in
    *" nice 19") ;;
    *) fail lowest "the session's scheduling group: $(sed -n 2p "$work/lowest")" ;;
    esac
fi

[ $failures -eq 0 ] && echo "PASS: status, caller killed, number reused, lowest"
