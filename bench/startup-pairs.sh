#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Starts varnex and the bare baseline window in turn (A B A B ...), RUNS times each, under the
# X server of run-e2e.sh and inside the test network; prints "<name> <ms> <KiB>" per start.
#   startup-pairs.sh BUILD RUNS [WINDOWS_BUILD | --emulated EMULATOR PROGRAM BASELINE]
# With a Windows build's folder, its varnex.exe and baseline run under Wine instead (inside
# tests/wine/run-wine.sh); with --emulated, the given program and baseline run under the given
# emulator (qemu-user, for a Raspberry Pi's build). BUILD still gives the probe.
# With PLAIN_BUILD set to a build without the hardening flags, its varnex ("plain") starts in
# each round too, before or after the hardened one by turns: A P B P A B ...
set -euo pipefail
build=$1
runs=$2
panel=("$build/app/varnex")
baseline=("$build/bench/bench_baseline")
if [ "${3:-}" = --emulated ]; then
    panel=("$4" "$5")
    baseline=("$4" "$6")
elif [ -n "${3:-}" ]; then
    panel=(wine "$3/app/varnex.exe")
    baseline=(wine "$3/bench/bench_baseline.exe")
fi
for run in $(seq "$runs"); do
    if [ -n "${PLAIN_BUILD:-}" ] && [ $((run % 2)) = 0 ]; then
        echo "plain $("$build/bench/startup_probe" "$PLAIN_BUILD/app/varnex")"
    fi
    echo "varnex $("$build/bench/startup_probe" "${panel[@]}")"
    if [ -n "${PLAIN_BUILD:-}" ] && [ $((run % 2)) = 1 ]; then
        echo "plain $("$build/bench/startup_probe" "$PLAIN_BUILD/app/varnex")"
    fi
    echo "baseline $("$build/bench/startup_probe" "${baseline[@]}")"
done
