#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Counts with callgrind the instructions of the in-process figures of bench_panel: one press to
# wire, one 9-byte datagram to the label painted, and the handling of one datagram in a flood
# (reading it, giving it to the label and painting it, as the handler paints each reply).
# Prints "<figure> <instructions>" for each. Run inside the test network
# (tests/netns/run.sh).
#   panel-instructions.sh BUILD
# CALLGRIND_KEEP=DIR keeps the profiles there.
set -euo pipefail
build=$1
iterations=200
out=${CALLGRIND_KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${CALLGRIND_KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
# A flood's whole count moves with which datagrams the kernel drops and how many the panel takes
# per turn; each datagram's handling does not.
export VARNEX_BENCH_ITERATIONS=$iterations VARNEX_BENCH_FLOOD_ROOM_MS=3000
count() { # name, flood size, benchmark filter, functions to count
    local name=$1 flood=$2 filter=$3
    shift 3
    VARNEX_BENCH_FLOOD=$flood valgrind --tool=callgrind -q --callgrind-out-file="$out/$name" \
        "${@/#/--toggle-collect=}" "$build/bench/bench_panel" --benchmark_filter="$filter" \
        >"$out/$name.figures" 2>"$out/$name.errors" || { cat "$out/$name.errors" >&2; exit 1; }
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$name" >"$out/$name.annotated"
}
inclusive() { awk -v f="$2" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$out/$1.annotated"; }
count panel 1 '^(PressToWire|DatagramToLabel/9/0)/' '*::PressToWire(*' '*::DatagramToLabel(*'
count flood 40 '^none$' 'TNMUDP::readArrival()'
shown=$(awk -F'\t' '$1 == "FIGURE" && $2 == "flood datagrams shown" { print $3 }' "$out/flood.figures")
awk -v p="$(inclusive panel '::PressToWire(')" -v r="$(inclusive panel '::DatagramToLabel(')" \
    -v f="$(inclusive flood 'TNMUDP::readArrival()')" -v n="$iterations" -v shown="$shown" \
    'BEGIN { printf "press %.0f\nreply %.0f\nflood %.0f\n", p / n, r / n, f / shown }'
