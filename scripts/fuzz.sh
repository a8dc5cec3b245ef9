#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs the libFuzzer targets for a while, side by side, inside the test network.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]   (targets: reply address text)
# Needs the sanitizer build (./test.sh makes it in build-asan). New inputs stay in a scratch copy
# of the corpus; a crashing input is saved in fuzz-artifacts/ — add it to
# tests/fuzz/regressions/<target>/ once the fault is mended, so every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reply address text)
build=${VARNEX_FUZZ_BUILD:-build-asan}

# fuzz TARGET: one target's run, its summary on standard output; fails if it found a fault, or
# did not run: it ended with a failure, or without libFuzzer's count of the inputs it ran.
fuzz() {
    local target=$1 program scratch artifacts status=0
    program=$build/tests/fuzz/fuzz_$target
    scratch=$(mktemp -d)
    cp tests/fuzz/corpus/"$target"/* "$scratch"/
    artifacts=fuzz-artifacts/$target
    mkdir -p "$artifacts"
    echo "== fuzz_$target for ${seconds}s"
    QT_QPA_PLATFORM=offscreen tests/netns/run.sh "$program" -max_total_time="$seconds" \
        -max_len=8192 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$scratch" tests/fuzz/regressions/"$target" >"$scratch.log" 2>&1 || status=$?
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==|SUMMARY|check failed|INFO: Running with|Done [0-9]+ runs)' \
        "$scratch.log" || true
    local failed=0
    if grep -qE 'ERROR: libFuzzer|ERROR: AddressSanitizer|runtime error|check failed|deadly signal' "$scratch.log"; then
        echo "fuzz_$target found a fault; the input is in $artifacts/" >&2
        failed=1
    elif [ $status -ne 0 ] || ! grep -qE '^Done [1-9][0-9]* runs' "$scratch.log"; then
        tail -n 20 "$scratch.log" >&2
        echo "fuzz_$target did not run (exit status $status, no count of runs)" >&2
        failed=1
    fi
    rm -rf "$scratch" "$scratch.log"
    return $failed
}

for target in "${targets[@]}"; do
    program=$build/tests/fuzz/fuzz_$target
    [ -x "$program" ] || { echo "no $program: build with -DVARNEX_FUZZ=ON (./test.sh does)" >&2; exit 2; }
done
# The targets run side by side, each for the whole time: on a machine of few cores each gets
# fewer runs than alone, but the stage costs the time of one. Their summaries follow in order.
pids=() logs=()
for target in "${targets[@]}"; do
    logs+=("$(mktemp)")
    fuzz "$target" >"${logs[-1]}" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "${logs[$i]}"
    rm -f "${logs[$i]}"
done
exit $status
