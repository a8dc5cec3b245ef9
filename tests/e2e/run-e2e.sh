#!/usr/bin/env bash
# Runs the end-to-end test against its own X server (Xvfb). Call it inside the test network
# (tests/netns/run.sh); the arguments are the test program and its options.
set -euo pipefail
xvfb_log=$(mktemp)
displayfile=$(mktemp)
Xvfb -displayfd 5 -screen 0 1920x1200x24 -nolisten tcp 5>"$displayfile" 2>"$xvfb_log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$xvfb_log" "$displayfile"' EXIT
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb did not start:" >&2; cat "$xvfb_log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
"$@"
