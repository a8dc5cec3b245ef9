#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Code hygiene: every file says its licence and copyright (REUSE: an SPDX header, or .reuse/dep5
# for a file that cannot hold one), the tree is formatted as .clang-format says, and clang-tidy
# (.clang-tidy) finds nothing in the program's own code. The same verdict on Debian 12 (clang 14,
# reuse 1.1) and Debian 13 (clang 19): see .clang-format and .clang-tidy for how.
set -euo pipefail
cd "$(dirname "$0")/.."
reuse --version | head -n 1
reuse lint
clang-format --version
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h' '*.c')
echo "clang-format: clean"
scripts/tidy.sh
