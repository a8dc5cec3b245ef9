#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# A Raspberry Pi's package installed with apt-get in a system made for it, its program run under
# qemu-user: for arm64 the end-to-end test (the normal build's) and its start-up measured
# briefly, for armhf its window (tests/cross/run.sh).
set -euo pipefail
case $1 in
arm64) exec tests/cross/run.sh arm64 build-arm64/varnex_*_arm64.deb build build-arm64 ;;
armhf) exec tests/cross/run.sh armhf build-armhf/varnex_*_armhf.deb ;;
*) echo "usage: $0 arm64|armhf" >&2; exit 2 ;;
esac
