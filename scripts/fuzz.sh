#!/usr/bin/env bash
# Runs the libFuzzer targets for a while each, inside the test network.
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

status=0
for target in "${targets[@]}"; do
    program=$build/tests/fuzz/fuzz_$target
    [ -x "$program" ] || { echo "no $program: build with -DVARNEX_FUZZ=ON (./test.sh does)" >&2; exit 2; }
    scratch=$(mktemp -d)
    cp tests/fuzz/corpus/"$target"/* "$scratch"/
    artifacts=fuzz-artifacts/$target
    mkdir -p "$artifacts"
    echo "== fuzz_$target for ${seconds}s"
    if ! QT_QPA_PLATFORM=offscreen tests/netns/run.sh "$program" -max_total_time="$seconds" \
            -max_len=8192 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" \
            "$scratch" tests/fuzz/regressions/"$target" 2>&1 | tee "$scratch.log" \
            | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==|SUMMARY|check failed|INFO: Running with|Done [0-9]+ runs)'; then
        :
    fi
    if grep -qE 'ERROR: libFuzzer|ERROR: AddressSanitizer|runtime error|check failed|deadly signal' "$scratch.log"; then
        echo "fuzz_$target found a fault; the input is in $artifacts/" >&2
        status=1
    fi
    rm -rf "$scratch" "$scratch.log"
done
exit $status
