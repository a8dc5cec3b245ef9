#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Raspberry Pi's packages as the test command wants them, arm64 then armhf: each cross-built
# (scripts/linux-cross.sh), checked as the amd64 one is (tests/package/test-package.sh: lintian,
# hardening-check, AppStream, icons) and built once more from a clone of the commit, which must
# give the same bytes (tests/package/reproducible.sh). With --compare-built the package built
# here is the first of the two builds compared (for a fresh clone built from nothing, as in CI);
# else two clones are built. Other arguments go to the builds' configure step. The test command
# runs it in the background from its start, and waits for it before installing the packages.
set -euo pipefail
cd "$(dirname "$0")/../.."
compare_built=0
if [ "${1:-}" = --compare-built ]; then
    compare_built=1
    shift
fi
for arch in arm64 armhf; do
    start=$SECONDS
    deb=$(scripts/linux-cross.sh "$arch" "$@" | tail -n1)
    echo "== $arch: built: $((SECONDS - start)) s"
    start=$SECONDS
    tests/package/test-package.sh "build-$arch"
    echo "== $arch: checked: $((SECONDS - start)) s"
    start=$SECONDS
    if [ $compare_built = 1 ]; then
        tests/package/reproducible.sh "$arch" "$deb"
    else
        tests/package/reproducible.sh "$arch"
    fi
    echo "== $arch: built once more: $((SECONDS - start)) s"
done
