#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a command against its own Wayland compositor (weston's headless backend, no XWayland), with
# Qt on its Wayland platform. Call it inside the test network (tests/netns/run.sh); the arguments
# are the command and its options.
set -euo pipefail
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket=wayland-varnex --width=1920 --height=1200 \
    --idle-time=0 --log="$runtime/weston.log" ${VARNEX_WESTON_OPTIONS:-} &
weston=$!
trap 'kill $weston 2>/dev/null; wait $weston 2>/dev/null; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
    [ -S "$runtime/wayland-varnex" ] && break
    sleep 0.1
done
[ -S "$runtime/wayland-varnex" ] || { echo "weston did not start:" >&2; cat "$runtime/weston.log" >&2; exit 1; }
export WAYLAND_DISPLAY=wayland-varnex QT_QPA_PLATFORM=wayland
unset DISPLAY
"$@"
