#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks scripts/windows-qt.sh's Qt cache as ./test.sh meets it on a first run by a user who is
# not root (here "nobody"), in a cache another user left: root made the folder, its lock file
# (mode 644) and the remains of an interrupted build. First `windows-qt.sh --prepare` in the
# foreground, where sudo may ask for a password: it must build nothing. Then the build itself in
# the background, without a terminal, where sudo cannot ask: it must need no sudo and leave a
# complete Qt. Nothing is really built: cmake here is a stand-in that makes the install folder,
# and sudo one that has this test, as root, do what it is asked (only on the test's cache).
# Needs root, to be both users, and what `scripts/deps.sh windows` installs.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root, to act as another user"; exit 77; }
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
chmod 755 "$work"
server=
trap '[ -z "$server" ] || kill $server 2>/dev/null; rm -rf "$work"' EXIT
uid=$(id -u nobody)
gid=$(id -g nobody)
cache=$work/cache

# The script, the toolchain file and the patches it reads, where the other user can read them.
mkdir -p "$work/tree/scripts" "$work/tree/cmake" "$work/bin"
cp "$source/scripts/windows-qt.sh" "$work/tree/scripts/"
cp -r "$source/scripts/qt-patches" "$work/tree/scripts/"
cp "$source/cmake/mingw-w64.cmake" "$work/tree/cmake/"
# Nor is Qt's attribution data read: a stand-in writes the list of components.
cat >"$work/tree/scripts/qt-attribution.py" <<'EOF'
#!/usr/bin/env python3
import sys
open(sys.argv[3], "w").write("[]\n")
EOF

cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
# Stands in for cmake: configuring notes the install folder, installing makes it.
echo "cmake $*" >>"$CMAKE_LOG"
case $1 in
--build) ;;
--install) mkdir -p "$(cat "$2/install-prefix")" ;;
*)
    build= prefix= previous=
    for arg; do
        [ "$previous" != -B ] || build=$arg
        case $arg in -DCMAKE_INSTALL_PREFIX=*) prefix=${arg#*=} ;; esac
        previous=$arg
    done
    mkdir -p "$build"
    echo "$prefix" >"$build/install-prefix"
    ;;
esac
EOF
# Stands in for sudo: with a terminal (a file here) it asks this test to run the command; without
# one it fails, as sudo does when it cannot ask for the password.
cat >"$work/bin/sudo" <<'EOF'
#!/bin/bash
echo "$*" >>"$SUDO_LOG"
if [ ! -e "$SUDO_CHANNEL/terminal" ]; then
    echo "sudo: a terminal is required to read the password" >&2
    exit 1
fi
printf '%s\0' "$@" >"$SUDO_CHANNEL/request"
read -r status <"$SUDO_CHANNEL/reply"
exit "$status"
EOF
chmod 755 "$work/bin/cmake" "$work/bin/sudo"
channel=$work/channel
install -d -o "$uid" -g "$gid" -m 700 "$channel"
mkfifo -m 600 "$channel/request" "$channel/reply"
chown "$uid:$gid" "$channel/request" "$channel/reply"
touch "$channel/terminal"
# This test as root, doing what sudo is asked: only what the script asks for its cache.
(
    while :; do
        mapfile -d '' -t command <"$channel/request"
        status=1
        case "${command[*]}" in
        "install -d -o $uid -g $gid $cache" | "chown -R $uid:$gid $cache")
            "${command[@]}" && status=0
            ;;
        *) echo "refused: ${command[*]}" >&2 ;;
        esac
        echo $status >"$channel/reply"
    done
) &
server=$!

# The cache as root left it: its folder, its lock, an interrupted build, an older Qt.
source_version=$(dpkg-query -W -f='${source:Version}\n' qt6-base-dev | head -n 1)
mkdir -p "$cache/work-qt-mingw-$source_version/src/LICENSES" "$cache/qt-mingw-older"
touch "$cache/work-qt-mingw-$source_version/src/LICENSES/"{LGPL-3.0-only,GPL-3.0-only}.txt
# The source fetched and patched as the script marks it: with its patches' checksum.
qt_release=$(dpkg-query -W -f='${Version}\n' qt6-base-dev | head -n 1 | sed -E 's/^[0-9]+://; s/^([0-9]+\.[0-9]+).*/\1/')
cat "$source"/scripts/qt-patches/"$qt_release"/*.patch | sha256sum | cut -c1-10 \
    >"$cache/work-qt-mingw-$source_version/src/.fetched"
touch "$cache/qt-mingw-older/varnex-qt-complete"
: >"$cache/.lock"
chmod 644 "$cache/.lock"

as_nobody() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups env HOME="$work" PATH="$work/bin:$PATH" \
        VARNEX_CACHE="$cache" SUDO_LOG="$work/$1.sudo" SUDO_CHANNEL="$channel" \
        CMAKE_LOG="$work/$1.cmake" "${@:2}"
}
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# In the foreground, with a terminal.
touch "$work/prepare.sudo" "$work/prepare.cmake" "$work/build.sudo" "$work/build.cmake"
chmod 666 "$work"/*.sudo "$work"/*.cmake
if ! as_nobody prepare "$work/tree/scripts/windows-qt.sh" --prepare >"$work/prepare.out"; then
    fail "the preparation failed"
fi
[ ! -s "$work/prepare.cmake" ] || fail "the preparation built (it ran cmake)"
[ ! -s "$work/prepare.out" ] || fail "the preparation printed $(cat "$work/prepare.out")"
# In the background: a session of its own, no terminal, so sudo cannot ask.
rm "$channel/terminal"
status=0
as_nobody build setsid -w "$work/tree/scripts/windows-qt.sh" </dev/null >"$work/build.out" \
    2>"$work/build.err" || status=$?
prefix=$(tail -n 1 "$work/build.out")
if [ $status -ne 0 ]; then
    fail "the build failed:"
    cat "$work/build.err" >&2
elif [ ! -f "$prefix/varnex-qt-complete" ] || [ "$(stat -c %u "$prefix")" != "$uid" ]; then
    fail "no complete Qt of nobody's at \"$prefix\""
fi
[ ! -s "$work/build.sudo" ] || fail "the build asked sudo: $(cat "$work/build.sudo")"
[ $failures -eq 0 ] && echo "PASS: prepared with sudo, then built with no sudo, as nobody"
