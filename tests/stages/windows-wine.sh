#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Windows build's tests under Wine: the normal build configured with it, then its tests
# labelled windows (tests/wine). Arguments go to the configure step.
set -euo pipefail
if ! command -v wine >/dev/null; then
    echo "not run: this release ($(. /etc/os-release && echo "$VERSION_CODENAME")) has no Wine"
    exit 77
fi
# As docs/testing.md gives them (the build stage has set the tests and benchmarks on).
scripts/build.sh -DVARNEX_WINDOWS_BUILD=$PWD/build-windows "$@"
cd build && ctest -L windows --output-on-failure --no-tests=error --timeout 1800
