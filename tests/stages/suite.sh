#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# A build's test suite: tests/stages/suite.sh BUILD_FOLDER [ctest arguments...]
# One test at a time: side by side (ctest --parallel 3) the flood test's million datagrams took
# the cores from the screen readers' tests, Orca on Wayland then missed its deadline, and the
# stage took longer than alone.
set -euo pipefail
cd "$1"
shift
exec ctest --output-on-failure --no-tests=error --timeout 1800 "$@"
