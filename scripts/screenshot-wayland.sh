#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The inside of screenshot.sh on Wayland: runs in the test network under weston (run-wayland.sh,
# started with its screenshooter allowed), and cuts the window out of the plain background.
set -euo pipefail
program=$1
out=$2
"$program" &
pid=$!
sleep 2
shots=$(mktemp -d)
(cd "$shots" && weston-screenshooter)
# Qt draws the title bar there, and each Debian release's Qt draws its own: named by the release,
# its number (12, 13), or its name while it is testing and has none yet (forky).
release=$(. /etc/os-release && echo "${VERSION_ID:-$VERSION_CODENAME}")
convert "$shots"/wayland-screenshot-*.png -trim +repage "$out/varnex-wayland-debian$release.png"
rm -rf "$shots"
kill "$pid"
wait "$pid" 2>/dev/null || true
