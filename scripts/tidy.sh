#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the program's own code, using the normal build's compile
# commands; any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VARNEX_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The Windows sources are not in this build's database: the MinGW build checks them, warnings
# as errors in CI.
files=$(git ls-files 'board/*.cpp' 'window/*.cpp' 'app/*.cpp' ':!:*_win.cpp')
clang-tidy -p "$build" --quiet $files
echo "clang-tidy: clean"
