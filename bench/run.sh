#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs the whole benchmark suite and prints the table (markdown).
#   bench/run.sh            full run (a few minutes)
#   bench/run.sh --quick    a short run that only shows the suite works (CI); figures are rough
# Everything runs inside the test network (tests/netns/run.sh); start-up under its own Xvfb.
# What the hardening costs: the same figures of a build without its flags (build-bench-plain),
# measured by turns with the hardened one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test >&2
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON >&2
build=$root/build
plain=$root/build-bench-plain
cmake -S . -B "$plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON \
    -DVARNEX_HARDENING=OFF >/dev/null
cmake --build "$plain" --parallel "$(nproc)" --target varnex bench_panel >&2

runs=21 panel_runs=3
stream_replies=500 stream_rounds=5
if [ "${1:-}" = --quick ]; then
    runs=3 panel_runs=1
    stream_replies=50 stream_rounds=1
    export VARNEX_BENCH_ITERATIONS=300 VARNEX_BENCH_FLOOD=5000
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "start-up: $runs interleaved rounds (hardened, unhardened, baseline)" >&2
PLAIN_BUILD=$plain tests/netns/run.sh tests/e2e/run-e2e.sh bench/startup-pairs.sh "$build" "$runs" \
    >"$work/startup"
echo "start-up instructions (callgrind)" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh bench/startup-instructions.sh "$build" "$plain" \
    >"$work/instructions"
# The flood's count moves by a percent or two with which datagrams the kernel drops: the median
# of a few runs of each build, by turns.
echo "in-process instructions (callgrind): $panel_runs runs of each build" >&2
for _ in $(seq "$panel_runs"); do
    tests/netns/run.sh bench/panel-instructions.sh "$build" >>"$work/panel-instructions"
    tests/netns/run.sh bench/panel-instructions.sh "$plain" >>"$work/panel-instructions.plain"
done
echo "the real program's CPU per reply: $stream_rounds rounds of $stream_replies replies of each kind" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh "$build/bench/reply_stream" "$build/app/varnex" \
    "$stream_replies" "$stream_rounds" >"$work/stream"
# By turns, which build goes first changing from run to run.
panel() {
    echo "in-process figures, $1 build, run $2 of $panel_runs" >&2
    local dir=$build
    [ "$1" = unhardened ] && dir=$plain
    tests/netns/run.sh "$dir/bench/bench_panel" --benchmark_format=console \
        >"$work/panel.$1.$2" 2>"$work/panel.err" || { cat "$work/panel.err" >&2; exit 1; }
    grep -v '^FIGURE' "$work/panel.$1.$2" >&2 || true
}
for i in $(seq "$panel_runs"); do
    if [ $((i % 2)) = 1 ]; then
        panel hardened "$i"
        panel unhardened "$i"
    else
        panel unhardened "$i"
        panel hardened "$i"
    fi
done

. bench/table.sh

# A figure's median over the runs: name, column, and which build (hardened unless named).
figure() {
    cat "$work"/panel."${3:-hardened}".* \
        | awk -F'\t' -v n="$1" -v col="$2" '$1 == "FIGURE" && $2 == n { print $col }' | median
}

echo "| figure | ours | floor or baseline | ratio | target | met |"
echo "|---|---|---|---|---|---|"
startup_rows "$work/startup" "$runs"
# Ours against its floors: the same code path without the program (a bare button or label,
# painting as ours does), and the wire alone (sendto + recv of the same bytes).
latency_rows() { # figure name, label in the table, the bare floor's name
    local m mf p pf r
    m=$(figure "$1, $3 median" 3); mf=$(figure "$1, $3 median" 4)
    p=$(figure "$1, $3 p99" 3); pf=$(figure "$1, $3 p99" 4)
    r=$(ratio "$m" "$mf")
    row "$2 against $4, median (µs)" "$m" "$mf" "$r" "ratio ≤ 1.5" "$(met "$r" "<=" 1.5)"
    row "$2 against $4, p99 (µs)" "$p" "$pf" "$(ratio "$p" "$pf")" "-" "-"
    m=$(figure "$1 median" 3); mf=$(figure "$1 median" 4)
    p=$(figure "$1 p99" 3); pf=$(figure "$1 p99" 4)
    row "$2 against sendto + recv, median (µs)" "$m" "$mf" "$(ratio "$m" "$mf")" "≤ 50 µs" \
        "$(met "$m" "<=" 50)"
    row "$2 against sendto + recv, p99 (µs)" "$p" "$pf" "$(ratio "$p" "$pf")" "-" "-"
}
latency_rows "press to wire" "press to wire" "bare button" "a bare button"
latency_rows "datagram to label 9" "datagram to label painted (9-byte reply)" "bare label" \
    "a bare QLabel"
silence=$(figure "flood longest event-loop silence" 3)
row "flood: longest event-loop silence (ms)" "$silence" "1 (probe period)" "-" "≤ 50 ms" "$(met "$silence" "<=" 50)"
drain_name=$(awk -F'\t' '$1 == "FIGURE" && $2 ~ /^flood drain/ { print $2; exit }' "$work"/panel.hardened.*)
row "$drain_name datagrams (ms)" "$(figure "$drain_name" 3)" "-" "-" "-" "-"
shown=$(figure "flood datagrams shown" 3)
row "flood: datagrams that reached the label (of sent)" "$shown" "$(figure "flood datagrams shown" 4)" "-" "-" "-"
last=$(figure "flood last datagram shown" 3)
row "flood: last datagram shown" "$([ "${last%.*}" = 1 ] && echo yes || echo no)" "-" "-" "yes" "$(met "$last" "==" 1)"
growth=$(figure "flood RSS growth" 3)
row "flood: RSS growth (KiB)" "$growth" "-" "-" "< 1024 KiB" "$(met "$growth" "<" 1024)"
for size in 1 64 512 2048; do
    m=$(figure "datagram to label $size median" 3); mf=$(figure "datagram to label $size median" 4)
    row "growth: datagram to label painted, $size-byte reply, median (µs)" "$m" "$mf" "$(ratio "$m" "$mf")" "-" "-"
done
row "growth: start-up work that grows with anything" "none" "-" "-" "-" "-"

# Long replies cost what can be seen: 2,048 bytes (one line, and lines of 30) against 9 bytes,
# and against a bare QLabel showing the same text.
m9=$(figure "datagram to label 9 median" 3)
for kind in 2048 "2048 lines"; do
    m=$(figure "datagram to label $kind median" 3)
    r=$(ratio "$m" "$m9")
    row "long reply in-process: datagram to label painted, $kind / 9 bytes (median µs)" "$m" "$m9" "$r" "ratio ≤ 2" "$(met "$r" "<=" 2)"
    mf=$(figure "datagram to label $kind, bare label median" 4)
    row "long reply in-process: datagram to label painted, $kind bytes against a bare QLabel (median µs)" \
        "$m" "$mf" "$(ratio "$m" "$mf")" "-" "-"
done
# The real program under Xvfb: CPU per reply by kind, and per round the ratio to 9 bytes.
awk '$1 == "9" { print $2 }' "$work/stream" | median >"$work/s9"
for kind in 2048 2048-lines; do
    awk -v k="$kind" '$1 == k { print $2 }' "$work/stream" | median >"$work/s"
    awk -v k="$kind" '$1 == "9" { n = $2 } $1 == k { print $2 / n }' "$work/stream" | median >"$work/sr"
    r=$(awk '{ printf "%.2f", $1 }' "$work/sr")
    row "long reply, real program: CPU per reply, $kind / 9 bytes (median of $stream_rounds rounds, µs)" \
        "$(cat "$work/s")" "$(cat "$work/s9")" "$r" "ratio ≤ 2" "$(met "$r" "<=" 2)"
done
# Start-up in instructions to the first window's map request (callgrind repeats exactly).
instructions() { awk -v n="$1" '$1 == n { print $2 }' "$work/instructions"; }
iv=$(instructions varnex) ib=$(instructions baseline) ip=$(instructions plain)
ri=$(awk -v a="$iv" -v b="$ib" 'BEGIN { printf "%.3f", a / b }')
row "start-up instructions to the window (callgrind, M)" "$(awk -v a="$iv" 'BEGIN { printf "%.1f", a / 1e6 }')" \
    "$(awk -v a="$ib" 'BEGIN { printf "%.1f", a / 1e6 }')" "$ri" "ratio ≤ 1.05" "$(met "$ri" "<=" 1.05)"

# What the hardening costs: the hardened build (ours) against the same code built without its
# flags (the baseline column). Instruction counts repeat and judge the 2 % target; the times,
# medians of builds run by turns, move by more than 2 % with the load of a shared machine.
hardening() { # table label, hardened, unhardened, whether this row judges
    local r
    r=$(awk -v a="$2" -v b="$3" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')
    if [ "${4:-}" = judge ]; then
        row "hardening: $1" "$2" "$3" "$r" "ratio ≤ 1.02" "$(met "$r" "<=" 1.02)"
    else
        row "hardening: $1" "$2" "$3" "$r" "-" "-"
    fi
}
hardening "start-up instructions to the window (callgrind, M)" \
    "$(awk -v a="$iv" 'BEGIN { printf "%.2f", a / 1e6 }')" \
    "$(awk -v a="$ip" 'BEGIN { printf "%.2f", a / 1e6 }')" judge
pinstr() { awk -v n="$1" '$1 == n { print $2 }' "$work/panel-instructions${2:-}" | median; }
hardening "instructions per press to wire (callgrind, median of $panel_runs)" "$(pinstr press)" "$(pinstr press .plain)" judge
hardening "instructions per datagram to label painted, 9 bytes (callgrind, median of $panel_runs)" "$(pinstr reply)" \
    "$(pinstr reply .plain)" judge
hardening "flood: instructions per datagram handled (callgrind, median of $panel_runs)" "$(pinstr flood)" \
    "$(pinstr flood .plain)" judge
# Times: start-up per round (the median of the per-round ratios), the in-process medians over
# $panel_runs runs of each build.
v_ms=$(awk '$1 == "varnex" { print $2 }' "$work/startup" | median)
p_ms=$(awk '$1 == "plain" { print $2 }' "$work/startup" | median)
r_ms=$(awk '$1 == "varnex" { v[++n] = $2 } $1 == "plain" { p[++m] = $2 }
    END { for (i = 1; i <= n && i <= m; ++i) print v[i] / p[i] }' "$work/startup" | median)
row "hardening: start-up to visible window (median of $runs, ms)" "$v_ms" "$p_ms" \
    "$(awk -v r="$r_ms" 'BEGIN { printf "%.3f", r }')" "-" "-"
hardening "press to wire, median of $panel_runs runs' medians (µs)" "$(figure "press to wire median" 3)" \
    "$(figure "press to wire median" 3 unhardened)"
hardening "datagram to label painted, 9 bytes, median of $panel_runs runs' medians (µs)" \
    "$(figure "datagram to label 9 median" 3)" "$(figure "datagram to label 9 median" 3 unhardened)"
hardening "flood: CPU per datagram shown, median of $panel_runs runs (µs)" \
    "$(figure "flood CPU per datagram shown" 3)" "$(figure "flood CPU per datagram shown" 3 unhardened)"
hardening "flood: longest event-loop silence, median of $panel_runs runs (ms)" \
    "$(figure "flood longest event-loop silence" 3)" \
    "$(figure "flood longest event-loop silence" 3 unhardened)"
