#!/usr/bin/env bash
# Code hygiene: the tree is formatted as .clang-format says, and clang-tidy (.clang-tidy) finds
# nothing in the program's own code. The same verdict on Debian 12 (clang 14) and Debian 13
# (clang 19): see .clang-format and .clang-tidy for how.
set -euo pipefail
cd "$(dirname "$0")/.."
clang-format --version
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h' '*.c')
echo "clang-format: clean"
scripts/tidy.sh
