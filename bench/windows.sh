#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Windows build's costs, under Wine on Xvfb in the test network, as a markdown table:
# start-up to the visible window and memory against the bare baseline window built the same way,
# in alternating pairs, and the size of varnex.exe.
#   bench/windows.sh            21 pairs
#   bench/windows.sh --quick    3 pairs, only to show it works
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test >&2
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON >&2
exe=$(scripts/windows.sh | tail -n1)
windows=$(dirname "$(dirname "$exe")")

runs=21
[ "${1:-}" = --quick ] && runs=3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/table.sh

echo "start-up under Wine: $runs interleaved pairs" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh tests/wine/run-wine.sh \
    bench/startup-pairs.sh "$root/build" "$runs" "$windows" >"$work/startup"

echo "| figure | ours | floor or baseline | ratio | target | met |"
echo "|---|---|---|---|---|---|"
startup_rows "$work/startup" "$runs" "Windows build under Wine"
size=$(stat -c %s "$exe")
baseline_size=$(stat -c %s "$windows/bench/bench_baseline.exe")
row "varnex.exe, stripped (bytes)" "$size" "$baseline_size" "$(ratio "$size" "$baseline_size")" \
    "-" "-"

# Memory over floods from the board: the first may fill caches once, a second must not grow it
# again by as much (else the program keeps something per datagram).
datagrams=200000
[ "${1:-}" = --quick ] && datagrams=20000
echo "floods under Wine: 3 of $datagrams datagrams" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh tests/wine/run-wine.sh \
    "$root/build/bench/flood_memory" "$datagrams" 3 wine "$windows/app/varnex.exe" >"$work/floods"
rss() { awk -v n="$1" '$1 == n { print $2 }' "$work/floods"; }
first=$(($(rss 1) - $(rss 0)))
second=$(($(rss 2) - $(rss 1)))
third=$(($(rss 3) - $(rss 2)))
row "RSS growth, first flood of $datagrams datagrams, Windows build under Wine (KiB)" "$first" \
    "-" "-" "-" "-"
row "RSS growth, second flood (KiB)" "$second" "-" "-" "< 256 KiB" "$(met "$second" "<" 256)"
row "RSS growth, third flood (KiB)" "$third" "-" "-" "< 256 KiB" "$(met "$third" "<" 256)"
