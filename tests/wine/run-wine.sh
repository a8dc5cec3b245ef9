#!/usr/bin/env bash
# Runs a command beside a Wine of its own, for tests of the Windows build: a fresh prefix with
# Wine's own Tahoma fonts in it (Debian's Wine does not find them by itself, and Qt's dialog font
# would fall back to a serif one), no offer to install Mono or Gecko, and Wine's server ended
# afterwards. Call it with an X server (tests/e2e/run-e2e.sh) and inside the test network.
set -euo pipefail
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
wine wineboot --init >/dev/null 2>&1
wineserver --wait
cp /usr/share/wine/fonts/tahoma*.ttf "$prefix/drive_c/windows/Fonts/"
# VARNEX_WINE_DPI: the display's resolution as Windows' display setting gives it (96 is 100 %,
# 144 is 150 %).
if [ -n "${VARNEX_WINE_DPI:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$VARNEX_WINE_DPI" /f \
        >/dev/null 2>&1
    wineserver --wait
fi
# One Wine server for every program the command starts, as on a desktop where Wine is in use.
wineserver --persistent
"$@"
