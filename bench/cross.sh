#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# A Raspberry Pi build's start-up under qemu-user, as a markdown table: start-up to the visible
# window and memory against the bare baseline window cross-built the same way, in alternating
# pairs, on Xvfb in the test network; and the instructions each executes to the request that
# maps its window (bench/insncount.c, a qemu plugin; bench/stopatmap.c ends them there), which
# repeat within a few in 10,000 and let a Pi's start-up be estimated from its clock and
# instructions per cycle. Run by tests/cross/run.sh in the system it made, where
# the package is installed (QEMU_LD_PREFIX names it):
#   bench/cross.sh ARCH EMULATOR PROGRAM CROSS_BUILD BUILD [RUNS]
# CROSS_BUILD is scripts/linux-cross.sh's build folder (the baseline), BUILD a native one (the
# probe). RUNS is 21 unless given.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 5 ] || { echo "usage: $0 ARCH EMULATOR PROGRAM CROSS_BUILD BUILD [RUNS]" >&2; exit 2; }
arch=$1 emulator=$2 program=$3 cross=$4 build=$5 runs=${6:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/table.sh

echo "start-up of the $arch build under $emulator: $runs interleaved pairs" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh bench/startup-pairs.sh "$build" "$runs" \
    --emulated "$emulator" "$program" "$cross/bench/bench_baseline" >"$work/startup"
echo "| figure | ours | floor or baseline | ratio | target | met |"
echo "|---|---|---|---|---|---|"
startup_rows "$work/startup" "$runs" "$arch build under $emulator"

# The dynamic qemu beside the static one: only it loads plugins.
counter=${emulator%-static}
count=3
echo "start-up instructions of the $arch build under $counter: $count of each, by turns" >&2
for _ in $(seq $count); do
    for name in varnex baseline; do
        measured=$program
        [ $name = baseline ] && measured=$cross/bench/bench_baseline
        echo "$name $(tests/netns/run.sh tests/e2e/run-e2e.sh "$counter" -plugin \
            "$build/bench/libinsncount.so" -d plugin -E LD_PRELOAD="$cross/bench/libstopatmap.so" \
            "$measured" 2>&1 | awk '$1 == "instructions" { print $2 }')"
    done
done >"$work/instructions"
instructions() { awk -v n="$1" '$1 == n { print $2 }' "$work/instructions" | median; }
iv=$(instructions varnex) ib=$(instructions baseline)
[ -n "$iv" ] && [ "$iv" != 0 ] && [ -n "$ib" ] && [ "$ib" != 0 ] ||
    { echo "no instruction count:" >&2; cat "$work/instructions" >&2; exit 1; }
ri=$(ratio "$iv" "$ib")
row "start-up instructions to the window, $arch (qemu plugin, median of $count, M)" \
    "$(awk -v a="$iv" 'BEGIN { printf "%.1f", a / 1e6 }')" \
    "$(awk -v a="$ib" 'BEGIN { printf "%.1f", a / 1e6 }')" "$ri" "ratio ≤ 1.05" "$(met "$ri" "<=" 1.05)"
