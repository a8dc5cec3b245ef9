#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs the end-to-end test against its own X server (Xvfb). Call it inside the test network
# (tests/netns/run.sh); the arguments are the test program and its options. With
# "--window-manager openbox" first, openbox manages the windows there, as on a desktop.
set -euo pipefail
wm=
if [ "${1:-}" = --window-manager ]; then
    wm=$2
    shift 2
fi
xvfb_log=$(mktemp)
displayfile=$(mktemp)
# A runtime folder of its own: each test's Xvfb is display 0 in its own network, and the
# accessibility bus's socket is named after the display, in the runtime folder (else in
# ~/.cache/at-spi), so tests side by side would share one.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
# And in the test network, which has a mount namespace of its own, a folder of its own for the
# keymap the server compiles at its start (server-N.xkm): servers started side by side wrote the
# same file, and one now and then failed with "Failed to compile keymap".
if [ "${VARNEX_IN_TEST_NET:-}" = 1 ] && [ -d /var/lib/xkb ]; then
    mount -t tmpfs varnex-xkb /var/lib/xkb
fi
# -noreset: by default the server starts itself again whenever its last client leaves, and a
# client that connects meanwhile may never be answered (seen: the start-up benchmark's next
# probe, between one program and the next, waited for its connection's setup for good).
Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp -noreset 5>"$displayfile" 2>"$xvfb_log" &
xvfb=$!
wm_pid=
wm_log=
trap '[ -z "$wm_pid" ] || kill $wm_pid 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null;
      rm -rf "$xvfb_log" "$displayfile" "$runtime" ${wm_log:+"$wm_log"}' EXIT
deadline=$((SECONDS + 60))
until [ -s "$displayfile" ] || [ $SECONDS -ge $deadline ] || ! kill -0 $xvfb 2>/dev/null; do
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not start:" >&2; cat "$xvfb_log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
# Nor does a panel here meet the desktop's own session manager, if the tests run on a desktop.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
if [ -n "$wm" ]; then
    wm_log=$(mktemp)
    "$wm" >"$wm_log" 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window once it manages the screen. On a busy
    # machine, or a fresh one building its font cache, that can take a good while.
    deadline=$((SECONDS + 60))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if ! kill -0 "$wm_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
            echo "$wm did not start:" >&2
            cat "$wm_log" >&2
            exit 1
        fi
        sleep 0.1
    done
fi
"$@"
