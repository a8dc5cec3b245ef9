#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks scripts/fuzz.sh with stand-in fuzz targets: it passes only when each target ran
# (libFuzzer's "Done N runs") and found nothing; a target that ends at once with a failure, one
# that ends without running, and one that finds a fault each fail it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME WANT(pass|fail) SCRIPT: the reply target's stand-in runs SCRIPT, the others run.
case_() {
    local name=$1 want=$2 target status=0
    rm -rf "$work/build"
    mkdir -p "$work/build/tests/fuzz"
    for target in reply address text; do
        printf '#!/bin/sh\necho "Done 42 runs in 1 second(s)"\n' >"$work/build/tests/fuzz/fuzz_$target"
    done
    printf '#!/bin/sh\n%s\n' "$3" >"$work/build/tests/fuzz/fuzz_reply"
    chmod +x "$work/build/tests/fuzz"/*
    VARNEX_FUZZ_BUILD=$work/build "$root/scripts/fuzz.sh" 1 >"$work/out" 2>&1 || status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; }; then
        echo "FAIL ($name): want $want, the exit status was $status:" >&2
        cat "$work/out" >&2
        failures=$((failures + 1))
    fi
}
case_ "every target ran" pass 'echo "Done 7 runs in 1 second(s)"'
case_ "a target failed at once" fail 'exit 1'
case_ "a target failed after running" fail 'echo "Done 7 runs in 1 second(s)"; exit 1'
case_ "a target ran nothing" fail 'echo "INFO: Running with entropic power schedule"'
case_ "a target found a fault" fail 'echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"; echo "Done 3 runs in 1 second(s)"'
[ $failures -eq 0 ] && echo "PASS: every target ran, a target failed at once, failed after running, ran nothing, found a fault"
