#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Makes the README's screenshots from the real program under Xvfb, with a reply from a board on
# the test network shown:  scripts/screenshot.sh  ->  docs/varnex.png, docs/varnex-1.5x.png,
# docs/varnex-2x.png; and the window as it opens on Wayland (weston):
# docs/varnex-wayland-debian12.png or -debian13.png, after the release it runs on (on Debian 14,
# while it is testing, -debianforky.png) (needs the build and the test packages: ./test.sh
# installs them).
#   scripts/screenshot.sh --windows  ->  docs/varnex-windows-wine.png, the Windows build under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test >/dev/null
command -v convert >/dev/null || scripts/deps.sh screenshot
if [ "${1:-}" = --windows ]; then
    exe=$(scripts/windows.sh | tail -n1)
    exec tests/netns/run.sh tests/e2e/run-e2e.sh tests/wine/run-wine.sh \
        scripts/screenshot-inside.sh "$exe" "$PWD/docs"
fi
tests/netns/run.sh tests/e2e/run-e2e.sh scripts/screenshot-inside.sh "$PWD/build/app/varnex" "$PWD/docs"
VARNEX_WESTON_OPTIONS="--debug --use-pixman --config=$PWD/scripts/weston-screenshot.ini" \
    tests/netns/run.sh tests/e2e/run-wayland.sh scripts/screenshot-wayland.sh "$PWD/build/app/varnex" "$PWD/docs"
