#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the panel.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
# The panel alone, into the tests' build/: the test command then reuses its objects, and a
# ./run.sh after ./test.sh has nothing to compile.
scripts/build.sh -DVARNEX_TESTS=OFF
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop display found (DISPLAY and WAYLAND_DISPLAY are unset); start the panel from a desktop session." >&2
    exit 1
fi
exec build/app/varnex
