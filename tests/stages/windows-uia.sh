#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# What a Windows screen reader meets, through UI Automation under Wine 10, in the Debian 13 kept
# from its fresh-system stage, against scripts/windows.sh's build.
set -euo pipefail
if [ -z "${VARNEX_KEPT:-}" ] || [ ! -d "$VARNEX_KEPT/root/root/varnex" ]; then
    echo "not run: the UI Automation check needs the fresh Debian 13, which needs root"
    exit 77
fi
exec tests/fresh/run.sh --uia "$VARNEX_KEPT/root" "$PWD/build-windows"
