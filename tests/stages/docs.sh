#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The docs' commands that run on this machine (tests/docs/commands.sh's places), as written, in
# this checkout once the other stages have built it: its builds are a fresh clone's, made from
# nothing by the same scripts that the docs give. (The places fresh and desktop run in the fresh
# systems.)
#   tests/stages/docs.sh          clone and windows, once every build is made
#   tests/stages/docs.sh pi       pi, once the Raspberry Pi's packages are: mostly downloads, so
#                                 it runs beside the stages that compute
set -euo pipefail
export VARNEX_DOCS_CLONE=$PWD
if [ "${1:-}" = pi ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "not run: a Raspberry Pi's Debian for the docs' commands needs root"
        exit 77
    fi
    # (As docs/testing.md gives it.)
    exec tests/docs/commands.sh run pi
fi
if ! command -v wine >/dev/null; then
    echo "not run: the docs' Windows commands need Wine, and" \
        "$(. /etc/os-release && echo "$PRETTY_NAME") has none"
    exit 77
fi
exec tests/docs/commands.sh run clone windows
