#!/usr/bin/env bash
# Starts varnex and the bare baseline window in turn (A B A B ...), RUNS times each, under the
# X server of run-e2e.sh and inside the test network; prints "<name> <ms> <KiB>" per start.
set -euo pipefail
build=$1
runs=$2
for _ in $(seq "$runs"); do
    echo "varnex $("$build/bench/startup_probe" "$build/app/varnex")"
    echo "baseline $("$build/bench/startup_probe" "$build/bench/bench_baseline")"
done
