#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy) over the program's own code, using the normal build's compile
# commands; any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VARNEX_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The Windows sources are not in this build's database: the MinGW build checks them, warnings
# as errors in CI.
# A few files to each run, as many runs at once as there are cores.
git ls-files -z 'board/*.cpp' 'window/*.cpp' 'app/*.cpp' ':!:*_win.cpp' |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet
echo "clang-tidy: clean"
