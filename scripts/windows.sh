#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Cross-builds the Windows program into build-windows/: one varnex.exe with Qt and the C and C++
# runtimes linked in, no console window, and beside it its installer, varnex-setup.exe
# (packaging/windows/), and the portable form, varnex-VERSION-windows.zip (the .exe with the
# notices of what it is made of beside it). Installs what it needs (scripts/deps.sh windows),
# builds the static Qt the first time (scripts/windows-qt.sh: 20 to 30 minutes on two cores,
# kept in /var/cache/varnex after), and prints the zip's, the installer's and last the .exe's
# absolute paths. The same commit gives the same bytes of all three.
# Arguments go to CMake's configure step. Run it as root or as a user who may sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
qt=$(scripts/windows-qt.sh)
build="build-windows"
# CMake keeps the toolchain a build folder was first made with: one made against another Qt (an
# older build of it, other options) starts afresh.
if [ "$(cat "$build/varnex-qt" 2>/dev/null)" != "$qt" ]; then
    rm -rf "$build"
    mkdir -p "$build"
    echo "$qt" >"$build/varnex-qt"
fi
# The preset "windows": Qt's own toolchain file finds the Windows Qt and the build machine's moc,
# rcc and uic, and loads ours for the compilers.
VARNEX_WINDOWS_QT=$qt cmake --preset windows "$@" >/dev/null
cmake --build --preset windows --parallel "$(nproc)"
exe=$PWD/$build/app/varnex.exe
setup=$PWD/$build/app/varnex-setup.exe
zip=$(echo "$PWD/$build"/app/varnex-*-windows.zip)
for made in "$zip" "$setup" "$exe"; do
    [ -f "$made" ] || { echo "no $made after the build" >&2; exit 1; }
done
echo "$zip"
echo "$setup"
echo "$exe"
