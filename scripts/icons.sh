#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Renders the menu icons at 48, 64 and 128 pixels from the scalable drawing
# (window/icons/varnex.svg -> window/icons/varnex-SIZE.png). The 32 x 32 window icon is drawn
# by hand in 16 colours and is not made here. With --check, renders into a scratch directory
# and fails when the committed icons differ from the drawing.
set -euo pipefail
cd "$(dirname "$0")/../window/icons"
sizes=(48 64 128)
out=.
if [ "${1:-}" = --check ]; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
for size in "${sizes[@]}"; do
    rsvg-convert --width "$size" --height "$size" varnex.svg --output "$out/varnex-$size.png"
done
if [ "$out" != . ]; then
    for size in "${sizes[@]}"; do
        cmp -s "$out/varnex-$size.png" "varnex-$size.png" || {
            echo "window/icons/varnex-$size.png differs from varnex.svg: run scripts/icons.sh" >&2
            exit 1
        }
    done
    echo "icons: ${sizes[*]} px match the drawing"
fi
