#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a command beside a Wine of its own, for tests of the Windows build: a fresh prefix with
# Wine's own Tahoma fonts in it (Debian's Wine does not find them by itself, and Qt's dialog font
# would fall back to a serif one), no offer to install Mono or Gecko, no copies of its shortcuts
# and file types in the menus of the user running the tests (winemenubuilder). Call it with an
# X server (tests/e2e/run-e2e.sh) and inside the test network (tests/netns/run.sh), whose
# namespaces let it make its own.
#
# Nothing of it outlives it, however it ends. ctest ends a test past its time by killing the
# test's processes outright (SIGKILL), which no trap sees, and Wine's server and its system
# processes have left their parents by then, so ctest does not find them. So everything runs in
# a process namespace of its own, which the kernel ends whole when its first process ends; and
# one folder holds the prefix (700 MB), removed at the end or, after a kill, by a watcher in a
# session of its own, once the last process that could use it is gone. (Wine's server socket
# stays in Wine's own folder under /tmp: Wine 10 aborts with TMPDIR elsewhere.)
set -euo pipefail

# --remove HOME: the folder, and Wine's server folder for the prefix in it. Debian's Wine makes
# that a folder of the prefix's own, /tmp/wine-XXXXXX, which the prefix's file "wineserver" names;
# Wine's own way is /tmp/.wine-UID/server-DEVICE-INODE.
if [ "${1:-}" = --remove ]; then
    prefix=$2/prefix
    servers=()
    if [ -d "$prefix" ]; then
        servers+=("/tmp/.wine-$(id -u)/server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")")
        named=$(cat "$prefix/wineserver" 2>/dev/null || true)
        case $named in
        wine-??????) servers+=("${TMPDIR:-/tmp}/$named") ;;
        esac
    fi
    # The prefix first: a Wine program still ending cannot start a server without it, and so
    # cannot make the server's folder anew. Moved aside, not removed, until the server's folder
    # is gone: a prefix made meanwhile could take a removed one's inode, and so its server folder.
    aside=$2.gone.$$
    mv "$2" "$aside" 2>/dev/null || aside=
    rm -rf "${servers[@]}"
    if [ -n "$aside" ]; then rm -rf "$aside"; fi
    exit 0
fi

if [ -z "${VARNEX_WINE_HOME:-}" ]; then
    home=$(mktemp -d "${TMPDIR:-/tmp}/varnex-wine.XXXXXX")
    # The watcher reads a pipe whose other end this script and everything it starts hold open:
    # the pipe's end is the moment the last of them has gone.
    exec {alive}> >(exec setsid -f sh -c 'cat; "$2" --remove "$1"' watcher "$home" "$0" \
        >/dev/null 2>&1)
    export VARNEX_WINE_HOME=$home
    exec unshare --pid --fork --kill-child --mount-proc "$0" "$@"
fi

# The namespace's first process: when it ends, so does everything else in the namespace.
home=$VARNEX_WINE_HOME
unset VARNEX_WINE_HOME
export WINEPREFIX=$home/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; "$0" --remove "$home"' EXIT
# As the namespace's first process this shell gets only the signals it has a trap for.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
wine wineboot --init >/dev/null 2>&1
wineserver --wait
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# VARNEX_WINE_DPI: the display's resolution as Windows' display setting gives it (96 is 100 %,
# 144 is 150 %).
if [ -n "${VARNEX_WINE_DPI:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$VARNEX_WINE_DPI" /f \
        >/dev/null 2>&1
    wineserver --wait
fi
# One Wine server for every program the command starts, as on a desktop where Wine is in use.
wineserver --persistent
# In the background, so that a signal ends this shell at once rather than after the command.
"$@" <&0 &
wait $!
