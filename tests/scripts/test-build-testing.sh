#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# CMake's BUILD_TESTING decides whether the tests are built; VARNEX_TESTS, the older name callers
# pass, sets it when given and is then forgotten, so that a later BUILD_TESTING holds. Each case
# configures a build folder of its own through the preset "default" and counts the tests there.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tests FOLDER ARGS...: configures FOLDER with ARGS, prints how many tests it has.
tests() {
    local folder=$1
    shift
    # (Without the benchmarks, whose library a quick run's system need not have.)
    cmake --preset default -B "$folder" -DVARNEX_BENCH=OFF "$@" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log" >&2; return 1; }
    (cd "$folder" && ctest -N) | sed -n 's/^Total Tests: //p'
}
# expect WHAT some|none COUNT
expect() {
    if ! [[ $3 =~ ^[0-9]+$ ]]; then
        echo "FAIL ($1): no count of tests" >&2
        failures=$((failures + 1))
    elif { [ "$2" = some ] && [ "$3" -eq 0 ]; } || { [ "$2" = none ] && [ "$3" -ne 0 ]; }; then
        echo "FAIL ($1): $3 tests, want $2" >&2
        failures=$((failures + 1))
    fi
}
expect "nothing given" some "$(tests "$work/a")"
expect "-DBUILD_TESTING=OFF" none "$(tests "$work/b" -DBUILD_TESTING=OFF)"
expect "-DVARNEX_TESTS=OFF" none "$(tests "$work/c" -DVARNEX_TESTS=OFF)"
expect "-DVARNEX_TESTS=ON after -DBUILD_TESTING=OFF" some "$(tests "$work/b" -DVARNEX_TESTS=ON)"
# The older name given once does not undo the newer one given after.
expect "-DBUILD_TESTING=ON after -DVARNEX_TESTS=OFF" some "$(tests "$work/c" -DBUILD_TESTING=ON)"
tests "$work/d" -DVARNEX_TESTS=OFF >/dev/null
expect "nothing given after -DVARNEX_TESTS=OFF" none "$(tests "$work/d")"
if [ $failures -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "BUILD_TESTING and VARNEX_TESTS: every case as it should be"
