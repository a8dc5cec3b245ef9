#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The docs' commands that run on this machine (tests/docs/commands.sh's places clone, windows and
# pi), as written, in this checkout once the other stages have built it: its builds are a fresh
# clone's, made from nothing by the same scripts that the docs give. (The places fresh and
# desktop run in the fresh systems.)
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "not run: a Raspberry Pi's Debian for the docs' commands needs root"
    exit 77
fi
if ! command -v wine >/dev/null; then
    echo "not run: the docs' Windows commands need Wine, and" \
        "$(. /etc/os-release && echo "$PRETTY_NAME") has none"
    exit 77
fi
VARNEX_DOCS_CLONE=$PWD exec tests/docs/commands.sh run clone windows pi
