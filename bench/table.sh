# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The benchmark table's pieces, for bench/run.sh and bench/windows.sh (sourced).

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
met() { awk -v v="$1" -v op="$2" -v t="$3" 'BEGIN { ok = (op == "<=") ? v <= t : (op == "<") ? v < t : v == t; print ok ? "met" : "NOT met" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# The start-up and memory rows from bench/startup-pairs.sh's output (file, number of pairs):
# the medians of each, and the median of the per-pair ratios. A third argument names the kind.
startup_rows() {
    local pairs=$1 runs=$2 kind=${3:+, $3}
    local v_ms b_ms v_kib b_kib r_ms r_kib
    v_ms=$(awk '$1 == "varnex" { print $2 }' "$pairs" | median)
    b_ms=$(awk '$1 == "baseline" { print $2 }' "$pairs" | median)
    v_kib=$(awk '$1 == "varnex" { print $3 }' "$pairs" | median)
    b_kib=$(awk '$1 == "baseline" { print $3 }' "$pairs" | median)
    r_ms=$(awk '$1 == "varnex" { v = $2 } $1 == "baseline" { print v / $2 }' "$pairs" | median)
    r_kib=$(awk '$1 == "varnex" { m = $3 } $1 == "baseline" { print m / $3 }' "$pairs" | median)
    row "start-up to visible window$kind (median of $runs, ms)" "$v_ms" "$b_ms" "$r_ms" "ratio ≤ 1.10" "$(met "$r_ms" "<=" 1.10)"
    row "idle memory$kind, RSS with the window shown (median, KiB)" "$v_kib" "$b_kib" "$r_kib" "ratio ≤ 1.10" "$(met "$r_kib" "<=" 1.10)"
}
