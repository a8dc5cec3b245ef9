#!/usr/bin/env bash
# A Raspberry Pi build's start-up under qemu-user, as a markdown table: start-up to the visible
# window and memory against the bare baseline window cross-built the same way, in alternating
# pairs, on Xvfb in the test network. Run by tests/cross/run.sh in the system it made, where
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
