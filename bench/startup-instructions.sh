#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Counts the instructions (callgrind) that varnex and the bare baseline window each take from
# exec to the request that maps their first window (bench/stopatmap.c ends them there); prints
# "<name> <instructions>" for each. Run under the X server of run-e2e.sh, in the test network.
#   startup-instructions.sh BUILD [PLAIN_BUILD]
# With PLAIN_BUILD, a build without the hardening flags, its varnex is counted too ("plain").
# CALLGRIND_KEEP=DIR keeps the profiles there.
set -euo pipefail
build=$1
plain=${2:-}
out=${CALLGRIND_KEEP:-$(mktemp -d)}
mkdir -p "$out"
for name in varnex ${plain:+plain} baseline; do
    case $name in
    varnex) program=$build/app/varnex ;;
    plain) program=$plain/app/varnex ;;
    baseline) program=$build/bench/bench_baseline ;;
    esac
    LD_PRELOAD=$build/bench/libstopatmap.so valgrind --tool=callgrind -q \
        --callgrind-out-file="$out/callgrind.$name.%p" "$program" &
    pid=$!
    wait $pid || true
    # The program's own profile, not those of children it forks (a D-Bus launcher).
    echo "$name $(awk '/^summary:/ { print $2 }' "$out/callgrind.$name.$pid")"
done
[ -n "${CALLGRIND_KEEP:-}" ] || rm -rf "$out"
