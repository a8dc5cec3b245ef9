#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Cross-builds the panel and its Debian package for a Raspberry Pi's Debian, ARCH arm64 or armhf,
# on an amd64 Debian 12 or 13, into build-ARCH/: Debian's cross compilers
# (crossbuild-essential-ARCH) and its multiarch Qt (qt6-base-dev:ARCH, with this machine's own
# moc, uic and rcc), hardened with ARCH's build flags. Installs what it needs
# (scripts/deps.sh ARCH: the architecture is added to this machine's dpkg, for its libraries to
# build against; nothing of ARCH runs here). Builds the benchmarks' bare window beside the program,
# for bench/cross.sh. Prints the package's absolute path as its last line; the same commit gives
# the same bytes. Configures with the preset of ARCH's name (CMakePresets.json); arguments after
# ARCH go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
case $arch in
arm64 | armhf) shift ;;
*) echo "usage: $0 arm64|armhf [cmake options]" >&2; exit 2 ;;
esac
scripts/deps.sh "$arch"
build=${VARNEX_BUILD_DIR:-build-$arch}
cmake --preset "$arch" -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/varnex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$PWD/$build"/varnex_*_"$arch".deb)
echo "$deb"
