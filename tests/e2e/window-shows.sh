#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Starts a command that should bring up the panel, waits until the panel's window shows on the X
# server of $DISPLAY (run-e2e.sh starts one), then ends the command. Fails if the command ends
# first. Run it inside the test network: the panel binds port 7777.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
"$@" </dev/null &
panel=$!
until [ -n "$(xdotool search --onlyvisible --name '^VARNEX  V1\.0 ' 2>/dev/null)" ]; do
    if ! kill -0 $panel 2>/dev/null; then
        wait $panel || true
        echo "$* ended before the panel's window showed" >&2
        exit 1
    fi
    sleep 1
done
kill $panel
wait $panel 2>/dev/null || true
