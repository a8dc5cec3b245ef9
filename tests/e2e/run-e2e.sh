#!/usr/bin/env bash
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
Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp 5>"$displayfile" 2>"$xvfb_log" &
xvfb=$!
wm_pid=
trap '[ -z "$wm_pid" ] || kill $wm_pid 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null;
      rm -f "$xvfb_log" "$displayfile"' EXIT
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not start:" >&2; cat "$xvfb_log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if [ -n "$wm" ]; then
    "$wm" >/dev/null 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window once it manages the screen.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' \
        || { echo "$wm did not start" >&2; exit 1; }
fi
"$@"
