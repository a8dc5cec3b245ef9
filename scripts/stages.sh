#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs the test command's stages (tests/stages/CMakeLists.txt) with CTest in build-stages/, and
# ends with what ran, passed, failed and could not run; fails if any stage failed, or could not
# run for a stage it needs that failed. Installs nothing: ./test.sh does that first.
#   scripts/stages.sh [--quick] [--standins DIR] [--out DIR]
# --quick: the normal build and its suite only. --standins: each stage runs a stand-in from DIR
# (tests/stages/CMakeLists.txt), for the runner's own test. --out: CTest's folder.
# An early end, however it comes, ends every stage and everything it started (each stage runs in
# a session of its own, scripts/own-session.sh) and removes the kept Debian 13.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=OFF standins='' out=build-stages
while [ $# -gt 0 ]; do
    case $1 in
    --quick) quick=ON ;;
    --standins) standins=$(cd "$2" && pwd); shift ;;
    --out) out=$2; shift ;;
    *) echo "usage: $0 [--quick] [--standins DIR] [--out DIR]" >&2; exit 2 ;;
    esac
    shift
done

werror=OFF
[ "${CI:-}" = true ] && werror=ON
# A fresh clone with nothing changed, as in CI: a shipped build is compared with the one this
# checkout made, for one build less (tests/stages/once-more.sh).
compare=0
if [ "${CI:-}" = true ] && [ -z "$(git status --porcelain --untracked-files=no)" ]; then compare=1; fi
# As root, on a release the fresh systems make, the first stage's suite runs in that fresh
# system: the same release, without the packages this machine has beyond it.
suite_in=''
this=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ $quick = OFF ] && [ "$(id -u)" -eq 0 ]; then
    case $this in bookworm | trixie | forky) suite_in=$this ;; esac
fi

kept='' ctest_session='' log=''
# Waits a generous while until no process of this run is left: each carries this run's mark,
# but those a container started after clearing its environment, which end with the container.
run_mark=VARNEX_STAGES_RUN=$$.$RANDOM
export "${run_mark?}"
processes_left() {
    local environ pid vars var
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
        mapfile -d "" -t vars 2>/dev/null <"$environ" || continue
        for var in "${vars[@]}"; do
            if [ "$var" = "$run_mark" ]; then
                echo "$pid"
                break
            fi
        done
    done
}
cleanup() {
    trap - TERM INT HUP
    if [ -n "$ctest_session" ]; then
        kill -TERM "$ctest_session" 2>/dev/null || true
        wait "$ctest_session" 2>/dev/null || true
        local deadline=$((SECONDS + 120))
        while [ -n "$(processes_left)" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    fi
    if [ -n "$kept" ]; then rm -rf --one-file-system "$kept"; fi
    if [ -n "$log" ]; then rm -f "$log"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
# (In /var/tmp, where a whole system fits; the runner's own test gives a folder of its own.)
[ $quick = ON ] || kept=$(mktemp -d "${VARNEX_KEPT_IN:-/var/tmp}/varnex-kept.XXXXXX")

rm -rf "$out"
cmake -S tests/stages -B "$out" -DVARNEX_QUICK=$quick -DVARNEX_WERROR=$werror \
    -DVARNEX_KEPT="$kept" -DVARNEX_SUITE_IN="$suite_in" -DVARNEX_COMPARE=$compare \
    -DVARNEX_STANDINS="$standins" >/dev/null

# Each line of CTest's output stamped with the time since the start, so that the log shows
# when each stage began and ended.
stamp() {
    local line
    while IFS= read -r line; do printf '[%3d:%02d] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$line"; done
}
log=$(mktemp)
SECONDS=0
# Every stage up to six at a time, locks and fixtures deciding which (three in the background,
# the main lane and the fresh systems' two). A failed stage's whole output is printed.
scripts/own-session.sh ctest --test-dir "$out" --parallel 6 --output-on-failure \
    --test-output-size-failed 8000000 --no-tests=error --output-junit stages.xml \
    > >(stamp | tee "$log") 2>&1 &
ctest_session=$!
status=0
wait $ctest_session || status=$?
ctest_session=''
wait # for the stamped output to end

# The stages' ends, from CTest's report of them (JUnit XML, whose text is escaped: a stage's
# output cannot pass for a stage): a line per stage, "NAME<tab>END<tab>SECONDS", END one of
# passed, failed, skipped (it cannot run here) and unrun (a stage it needs failed).
results=$(awk '
    /^[ \t]*<testcase / {
        if (name != "") print name "\t" end "\t" time
        match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
        match($0, /time="[^"]*"/); time = substr($0, RSTART + 6, RLENGTH - 7)
        match($0, /status="[^"]*"/); end = substr($0, RSTART + 8, RLENGTH - 9)
        end = end == "run" ? "passed" : end == "fail" ? "failed" : "unrun"
    }
    /^[ \t]*<skipped message="SKIP_RETURN_CODE=/ { end = "skipped" }
    END { if (name != "") print name "\t" end "\t" time }' "$out/stages.xml")
list() { # END: the stages that ended so, each with its minutes
    awk -F '\t' -v want="$1" '$2 == want { printf "%s%s (%.1f min)", sep, $1, $3 / 60; sep = ", " }' <<<"$results"
}
passed=$(list passed)
failed=$(list failed)
skipped=$(list skipped)
unrun=$(list unrun)
ran=$(grep -c . <<<"$results" || true)
echo
echo "Stages: $ran ended in $((SECONDS / 60)) min"
echo "  passed:  ${passed:-none}"
echo "  failed:  ${failed:-none}"
echo "  not run, as they cannot run here: ${skipped:-none}"
echo "  not run, as a stage they need failed: ${unrun:-none}"
# Each stage's own steps and their times ("== ..." lines), and why a stage could not run.
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 } /^(== |not run: )/ && name { print "  " name ": " $0 }' \
    "$out/Testing/Temporary/LastTest.log"
if [ $status -ne 0 ] || [ -n "$failed" ] || [ -n "$unrun" ] || [ -z "$passed" ]; then
    echo "Tests FAILED: ${failed:-none failed}${unrun:+; not run: $unrun}" >&2
    exit 1
fi
echo "All tests passed: ${passed}${skipped:+; not run here: $skipped}, in $((SECONDS / 60)) min."
