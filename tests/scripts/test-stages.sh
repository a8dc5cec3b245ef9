#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks the test command's runner (scripts/stages.sh) with stand-in stages in place of the real
# ones (the real stages' names, needs and lanes, tests/stages/CMakeLists.txt):
#   a failure ends it     a stage that fails, the last fresh system's among them, fails the run,
#                         and the summary names it, and it alone, though its output (printed,
#                         as a failed stage's is) has what looks like CTest's line for another;
#   needs                 the stages that need a failed one (the Windows build's) do not run,
#                         fail the run and are named;
#   cannot run here       a stage that cannot run here is named as not run, and the rest pass;
#   all pass              every stage passes and the closing line names each;
#   kept removed          the Debian 13 kept by its fresh stage is removed when a later stage
#                         fails;
#   early end             the runner ended by a signal while stages run (one in the background
#                         lane, one in the fresh lane with a kept system) leaves no process of
#                         theirs and no kept system behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The kept systems' folders in here, where a runner that leaves one leaves it for this test alone.
export VARNEX_KEPT_IN=$work
failures=0
fail() {
    echo "FAIL ($1): $2" >&2
    failures=$((failures + 1))
}

# Waits a generous while for a condition.
wait_for() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# standins NAME=SCRIPT...: a folder of stand-ins, each stage passing but those named.
standins() {
    local dir=$work/standins
    rm -rf "$dir"
    mkdir -p "$dir"
    printf '#!/bin/sh\necho "== stand-in for $1"\n' >"$dir/any"
    local pair
    for pair in "$@"; do printf '#!/bin/sh\n%s\n' "${pair#*=}" >"$dir/${pair%%=*}"; done
    chmod +x "$dir"/*
}
# run: the runner over the stand-ins; its output in $work/out, its status in $status.
run() {
    status=0
    "$root/scripts/stages.sh" --standins "$work/standins" --out "$work/stages" \
        >"$work/out" 2>&1 </dev/null || status=$?
}
says() { grep -q -e "$1" "$work/out"; }

standins fresh-bookworm='echo " 1/1 Test  #9: fuzzing ..........***Failed    1.00 sec"; exit 1'
run
[ $status -ne 0 ] || fail "a failure ends it" "the run passed"
says '^  failed: *fresh-bookworm ([0-9.]* min)$' ||
    fail "a failure ends it" "not named alone: $(grep '^  failed' "$work/out")"
! says 'All tests passed' || fail "a failure ends it" "it says all passed"

standins windows-build='exit 3'
run
[ $status -ne 0 ] || fail needs "the run passed"
says '^  not run, as a stage they need failed: windows-wine .*windows-uia .*windows-once-more ' ||
    fail needs "not named: $(grep '^  not run' "$work/out")"

standins hygiene='echo "not run: no clang-format here"; exit 77'
run
[ $status -eq 0 ] || fail "cannot run here" "the run failed: $(cat "$work/out")"
says 'not run here: hygiene ' || fail "cannot run here" "not named: $(tail -n1 "$work/out")"
says '^  hygiene: not run: no clang-format here$' || fail "cannot run here" "no reason given"

standins
run
[ $status -eq 0 ] || fail "all pass" "the run failed: $(cat "$work/out")"
for stage in build sanitizer-suite fresh-bookworm windows-once-more; do
    says "^All tests passed: .*$stage (" || fail "all pass" "$stage not in: $(tail -n1 "$work/out")"
done

# The kept system's folder, as the fresh Debian 13's stand-in found it.
kept_file=$work/kept
kept_gone() { [ ! -e "$(cat "$kept_file")" ]; }
keep='mkdir -p "$VARNEX_KEPT/root/etc" && echo "$VARNEX_KEPT" >'"$kept_file"

standins fresh-trixie="$keep" windows-wine='exit 1'
run
[ $status -ne 0 ] || fail "kept removed" "the run passed"
kept_gone || fail "kept removed" "left: $(cat "$kept_file")"

# early end: the stand-ins wait, each with a child, marked to be found after.
mark=VARNEX_STAGES_TEST=$$.$RANDOM
marked() {
    local environ vars var
    for environ in /proc/[0-9]*/environ; do
        mapfile -d "" -t vars 2>/dev/null <"$environ" || continue
        for var in "${vars[@]}"; do [ "$var" != "$mark" ] || echo "${environ//[^0-9]/}"; done
    done
}
sleeps() { # COUNT: that many marked sleeps run
    local pid count=0
    for pid in $(marked); do [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != sleep ] || count=$((count + 1)); done
    [ $count -eq "$1" ]
}
standins fresh-trixie="$keep && sleep 1000 & exec sleep 1000" windows-build='sleep 1000 & exec sleep 1000'
rm -f "$kept_file"
env "$mark" "$root/scripts/stages.sh" --standins "$work/standins" --out "$work/stages" \
    >"$work/out" 2>&1 </dev/null &
runner=$!
if ! wait_for sleeps 4 || [ ! -s "$kept_file" ]; then
    fail "early end" "the stand-ins did not start: $(cat "$work/out")"
    kill $runner
else
    kill -TERM $runner
fi
wait $runner 2>/dev/null || true
none_marked() { [ -z "$(marked)" ]; }
if ! wait_for none_marked; then
    fail "early end" "left running: $(marked | xargs)"
    # Gone now, rather than holding this test's caller's output open for the sleeps' time.
    for pid in $(marked); do kill -KILL "$pid" 2>/dev/null || true; done
fi
[ ! -s "$kept_file" ] || kept_gone || fail "early end" "kept system left: $(cat "$kept_file")"

[ $failures -eq 0 ] && echo "PASS: a failure ends it, needs, cannot run here, all pass, kept removed, early end"
