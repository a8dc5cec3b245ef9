#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The inside of screenshot.sh: runs in the test network with DISPLAY set. A Windows program
# (.exe) runs under Wine (inside tests/wine/run-wine.sh) and is shot once, as it opens.
set -euo pipefail
program=$1
out=$2
launch=("$program")
[[ $program == *.exe ]] && launch=(wine "$program")
shoot() { # scale file
    QT_SCALE_FACTOR=$1 "${launch[@]}" &
    pid=$!
    # Retried a few times: xdotool's search ends with BadWindow when another window goes away
    # meanwhile; any other X error ends it for good.
    for try in 1 2 3 4 5; do
        window=$(xdotool search --sync --onlyvisible --name '^VARNEX  V1' 2>/dev/null) && break
        [ "$try" -lt 5 ] || exit 1
    done
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Type the board's address, press RELE1ON, and let the board answer.
    xdotool mousemove $((X + WIDTH * 140 / 407)) $((Y + HEIGHT * 34 / 189)) click 1
    xdotool key ctrl+a type --delay 5 192.0.2.2
    xdotool mousemove $((X + WIDTH * 66 / 407)) $((Y + HEIGHT * 116 / 189)) click 1
    ip netns exec board bash -c 'printf "RELAY 1 ON  T=21.5 C\r\n" >/dev/udp/192.0.2.1/7777'
    sleep 0.5
    xdotool mousemove 0 0
    sleep 0.3
    xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$2"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}
if [[ $program == *.exe ]]; then
    shoot 1 varnex-windows-wine.png
    echo "screenshot in $out" >&2
    exit 0
fi
shoot 1 varnex.png
shoot 1.5 varnex-1.5x.png
shoot 2 varnex-2x.png
echo "screenshots in $out" >&2
