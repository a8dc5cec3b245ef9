#!/usr/bin/env bash
# Counts with callgrind the instructions of the in-process figures of bench_panel: one press to
# wire, one 9-byte datagram to the label painted, and per datagram shown in a flood. Prints
# "<figure> <instructions>" for each. Run inside the test network (tests/netns/run.sh).
#   panel-instructions.sh BUILD
# CALLGRIND_KEEP=DIR keeps the profile there.
set -euo pipefail
build=$1
iterations=200
out=${CALLGRIND_KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${CALLGRIND_KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
VARNEX_BENCH_ITERATIONS=$iterations VARNEX_BENCH_FLOOD=5000 VARNEX_BENCH_FLOOD_ROOM_MS=3000 valgrind --tool=callgrind -q \
    --callgrind-out-file="$out/callgrind" \
    --toggle-collect='*::PressToWire(*' --toggle-collect='*::DatagramToLabel(*' \
    --toggle-collect='*::flood(int, int)' \
    "$build/bench/bench_panel" --benchmark_filter='^(PressToWire|DatagramToLabel/9/0)/' \
    >"$out/figures" 2>"$out/errors" || { cat "$out/errors" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$out/callgrind" >"$out/annotated"
inclusive() { awk -v f="$1" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$out/annotated"; }
shown=$(awk -F'\t' '$1 == "FIGURE" && $2 == "flood datagrams shown" { print $3 }' "$out/figures")
awk -v p="$(inclusive '::PressToWire(')" -v r="$(inclusive '::DatagramToLabel(')" \
    -v f="$(inclusive '::flood(int, int)')" -v n="$iterations" -v shown="$shown" \
    'BEGIN { printf "press %.0f\nreply %.0f\nflood %.0f\n", p / n, r / n, f / shown }'
