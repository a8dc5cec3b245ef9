#!/usr/bin/env bash
# Runs the whole benchmark suite and prints the table (markdown).
#   bench/run.sh            full run (a few minutes)
#   bench/run.sh --quick    a short run that only shows the suite works (CI); figures are rough
# Everything runs inside the test network (tests/netns/run.sh); start-up under its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test >&2
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON >&2
build=$root/build

runs=21
stream_replies=500 stream_rounds=5
if [ "${1:-}" = --quick ]; then
    runs=3
    stream_replies=50 stream_rounds=1
    export VARNEX_BENCH_ITERATIONS=300 VARNEX_BENCH_FLOOD=5000
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "start-up: $runs interleaved pairs" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh bench/startup-pairs.sh "$build" "$runs" >"$work/startup"
echo "start-up instructions (callgrind)" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh bench/startup-instructions.sh "$build" >"$work/instructions"
echo "the real program's CPU per reply: $stream_rounds rounds of $stream_replies replies of each kind" >&2
tests/netns/run.sh tests/e2e/run-e2e.sh "$build/bench/reply_stream" "$build/app/varnex" \
    "$stream_replies" "$stream_rounds" >"$work/stream"
echo "in-process figures" >&2
tests/netns/run.sh "$build/bench/bench_panel" --benchmark_format=console >"$work/panel" 2>"$work/panel.err" \
    || { cat "$work/panel.err" >&2; exit 1; }
grep -v '^FIGURE' "$work/panel" >&2 || true

. bench/table.sh


figure() { awk -F'\t' -v n="$1" -v col="$2" '$1 == "FIGURE" && $2 == n { print $col }' "$work/panel"; }

echo "| figure | ours | floor or baseline | ratio | target | met |"
echo "|---|---|---|---|---|---|"
startup_rows "$work/startup" "$runs"
for name in "press to wire" "datagram to label 9"; do
    m=$(figure "$name median" 3); mf=$(figure "$name median" 4)
    p=$(figure "$name p99" 3); pf=$(figure "$name p99" 4)
    label=$name; [ "$name" = "datagram to label 9" ] && label="datagram to label (9-byte reply)"
    row "$label, median (µs)" "$m" "$mf" "$(ratio "$m" "$mf")" "≤ 50 µs" "$(met "$m" "<=" 50)"
    row "$label, p99 (µs)" "$p" "$pf" "$(ratio "$p" "$pf")" "-" "-"
done
silence=$(figure "flood longest event-loop silence" 3)
row "flood: longest event-loop silence (ms)" "$silence" "1 (probe period)" "-" "≤ 50 ms" "$(met "$silence" "<=" 50)"
drain_name=$(awk -F'\t' '$1 == "FIGURE" && $2 ~ /^flood drain/ { print $2 }' "$work/panel")
row "$drain_name datagrams (ms)" "$(figure "$drain_name" 3)" "-" "-" "-" "-"
shown=$(figure "flood datagrams shown" 3)
row "flood: datagrams that reached the label (of sent)" "$shown" "$(figure "flood datagrams shown" 4)" "-" "-" "-"
last=$(figure "flood last datagram shown" 3)
row "flood: last datagram shown" "$([ "${last%.*}" = 1 ] && echo yes || echo no)" "-" "-" "yes" "$(met "$last" "==" 1)"
growth=$(figure "flood RSS growth" 3)
row "flood: RSS growth (KiB)" "$growth" "-" "-" "< 1024 KiB" "$(met "$growth" "<" 1024)"
for size in 1 64 512 2048; do
    m=$(figure "datagram to label $size median" 3); mf=$(figure "datagram to label $size median" 4)
    row "growth: datagram to label, $size-byte reply, median (µs)" "$m" "$mf" "$(ratio "$m" "$mf")" "-" "-"
done
row "growth: start-up work that grows with anything" "none" "-" "-" "-" "-"

# Long replies cost what can be seen: 2,048 bytes (one line, and lines of 30) against 9 bytes.
m9=$(figure "datagram to label 9 median" 3)
for kind in 2048 "2048 lines"; do
    m=$(figure "datagram to label $kind median" 3)
    r=$(ratio "$m" "$m9")
    row "long reply in-process: datagram to label, $kind / 9 bytes (median µs)" "$m" "$m9" "$r" "ratio ≤ 2" "$(met "$r" "<=" 2)"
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
iv=$(awk '$1 == "varnex" { print $2 }' "$work/instructions")
ib=$(awk '$1 == "baseline" { print $2 }' "$work/instructions")
ri=$(awk -v a="$iv" -v b="$ib" 'BEGIN { printf "%.3f", a / b }')
row "start-up instructions to the window (callgrind, M)" "$(awk -v a="$iv" 'BEGIN { printf "%.1f", a / 1e6 }')" \
    "$(awk -v a="$ib" 'BEGIN { printf "%.1f", a / 1e6 }')" "$ri" "ratio ≤ 1.05" "$(met "$ri" "<=" 1.05)"
