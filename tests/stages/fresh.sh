#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# A fresh system's stage: tests/stages/fresh.sh RELEASE
# In the release of $VARNEX_SUITE_IN it runs the first stage's whole suite, which then runs
# nowhere else; the Debian 13 is made in $VARNEX_KEPT/root where that is given, and kept there
# for the UI Automation check.
set -euo pipefail
env=()
if [ "$1" = "${VARNEX_SUITE_IN:-}" ]; then env+=(VARNEX_FRESH_SUITE=full); fi
if [ "$1" = trixie ] && [ -n "${VARNEX_KEPT:-}" ]; then env+=(VARNEX_FRESH_KEEP="$VARNEX_KEPT/root"); fi
# (Each as docs/testing.md gives it.)
case $1 in
trixie) exec env "${env[@]}" tests/fresh/run.sh trixie ;;
bookworm) exec env "${env[@]}" tests/fresh/run.sh bookworm ;;
forky) exec env "${env[@]}" tests/fresh/run.sh forky ;;
*) echo "usage: $0 bookworm|trixie|forky" >&2; exit 2 ;;
esac
