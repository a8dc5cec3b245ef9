#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# A shipped build made once more, which must be the same bytes: tests/stages/once-more.sh deb|exe
# With VARNEX_COMPARE_BUILT=1 (a fresh clone's run with nothing changed, as in CI) the build this
# checkout made is the first of the two compared, as docs/testing.md gives it; elsewhere, a
# checkout with changes not yet committed, or build folders that kept objects made before the
# system's headers changed (seen: the same source, one byte of debug information apart), two
# clones are built instead.
set -euo pipefail
case $1 in
deb | exe) ;;
*) echo "usage: $0 deb|exe" >&2; exit 2 ;;
esac
if [ "${VARNEX_COMPARE_BUILT:-}" = 1 ]; then
    case $1 in
    deb) exec tests/package/reproducible.sh deb build/varnex_*_amd64.deb ;;
    exe) exec tests/package/reproducible.sh exe build-windows/app/varnex.exe ;;
    esac
fi
exec tests/package/reproducible.sh "$1"
