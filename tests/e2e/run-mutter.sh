#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a command under GNOME's own compositor (mutter, headless, one virtual monitor), with Qt on
# its Wayland platform. Unlike weston (run-wayland.sh) mutter also starts XWayland, which Orca
# needs for its keyboard map, and offers a virtual keyboard on the session bus (its remote
# desktop), so call it on a session bus of its own (dbus-run-session), inside the test network
# (tests/netns/run.sh). The arguments are the command and its options; mutter ends with it.
set -euo pipefail
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime GSETTINGS_BACKEND=memory QT_QPA_PLATFORM=wayland
unset DISPLAY WAYLAND_DISPLAY
mutter --headless --wayland --virtual-monitor 1920x1200 --wayland-display wayland-varnex \
    -- "$@"
