#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Builds the Debian package and checks it as a distribution and a user would meet it: lintian
# finds no error, warning or info tag, hardening-check finds its program hardened as Debian's
# own, its AppStream data is valid, its icons are the drawing at every size; it installs with
# apt-get, puts varnex on PATH, its manual page, menu entry and icons in place, the menu entry's
# command shows the panel, and it removes cleanly.
# Installs into this system, so that part runs as root only, and not where varnex is already
# installed; a cross-built package (scripts/linux-cross.sh) is installed elsewhere (tests/cross).
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
metainfo=example.varnex.panel.metainfo.xml
icon_sizes=(32 48 64 128)

desktop-file-validate "$source_dir/app/varnex.desktop"
echo "desktop entry: valid"
"$source_dir/scripts/icons.sh" --check

rm -f "$build"/varnex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/varnex_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"), depends: $depends"
case "$depends" in *libqt6widgets6*) ;; *) echo "no Qt Widgets in the dependencies" >&2; exit 1 ;; esac
case "$(dpkg-deb -f "$deb" Recommends)" in
    *qt6-wayland*) ;;
    *) echo "Qt's Wayland plugin is not recommended" >&2; exit 1 ;;
esac

# Lintian as the archive would run it, info tags included: the hardening tags are info tags.
lintian --display-info --fail-on error,warning,info "$deb" 2> >(grep -v 'root privileges' >&2)
echo "lintian: no error, no warning, no info tag"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
[ -x "$tree/usr/bin/varnex" ]
# Hardened as Debian's own programs: every line of hardening-check says yes. Stack clash
# protection shows only in functions whose frame passes a page, which the panel may not have:
# there hardening-check says "unknown", and the compiler's own record of its options in the
# unstripped program says whether every file was built with it.
# Debian 13's hardening-check asks every program for both x86's control-flow protection and
# AArch64's branch protection, of which at most this processor's can be there: the others' lines
# are left out (Debian 12's has no branch protection line; 32-bit ARM has neither).
protections=(-fstack-protector-strong -fstack-clash-protection)
arch=$(dpkg-deb -f "$deb" Architecture)
case $arch in
amd64 | i386) others=(--nobranchprotection) protections+=(-fcf-protection) ;;
arm64) others=(--nocfprotection) protections+=(-mbranch-protection=standard) ;;
*) others=(--nocfprotection --nobranchprotection) ;;
esac
# (Its help ends with a failure status.)
usage=$(hardening-check --help 2>&1 || true)
other=()
for option in "${others[@]}"; do
    if grep -q -- "$option" <<<"$usage"; then other+=("$option"); fi
done
report=$(hardening-check --verbose "${other[@]}" "$tree/usr/bin/varnex") || {
    echo "$report" >&2
    exit 1
}
echo "$report"
if grep -v -e '^/' -e '^	' -e ': yes' -e ' (ignored)$' <<<"$report" \
    | grep -v '^ Stack clash protection: unknown, no -fstack-clash-protection instructions found$'; then
    echo "hardening-check: the lines above are not yes" >&2
    exit 1
fi
producers=$(readelf --debug-dump=info "$build/app/varnex" | sed -n 's/.*DW_AT_producer.*): //p')
[ -n "$producers" ] || { echo "$build/app/varnex has no debug information" >&2; exit 1; }
for flag in "${protections[@]}"; do
    if grep -v -e " $flag\( \|=\|$\)" <<<"$producers"; then
        echo "compiled without $flag: the files above" >&2
        exit 1
    fi
done
echo "hardening-check: every line yes but stack clash protection, unknown there and given to" \
    "all $(wc -l <<<"$producers") files by their compiler options"
# The metadata as `appstreamcli validate` checks it, and the menu entry it launches.
appstreamcli validate-tree --no-net "$tree"
for size in "${icon_sizes[@]}"; do
    icon=$tree/usr/share/icons/hicolor/${size}x$size/apps/varnex.png
    case "$(file -b "$icon")" in
        "PNG image data, $size x $size,"*) ;;
        *) echo "${size}x$size icon: $(file -b "$icon")" >&2; exit 1 ;;
    esac
done
[ -f "$tree/usr/share/icons/hicolor/scalable/apps/varnex.svg" ]
echo "icons: ${icon_sizes[*]} px and scalable"
rm -rf "$tree"
trap - EXIT

if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    echo "install check: not here but in a system made for $arch (tests/cross)"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install check skipped: needs root"
    exit 0
fi
if dpkg -s varnex >/dev/null 2>&1; then
    echo "install check skipped: varnex is installed here already"
    exit 0
fi
installed=(/usr/bin/varnex /usr/share/applications/varnex.desktop
    "/usr/share/metainfo/$metainfo" /usr/share/man/man1/varnex.1.gz
    /usr/share/doc/varnex/copyright /usr/share/icons/hicolor/scalable/apps/varnex.svg)
for size in "${icon_sizes[@]}"; do
    installed+=("/usr/share/icons/hicolor/${size}x$size/apps/varnex.png")
done
trap 'apt-get purge -y -qq varnex >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" </dev/null >/dev/null
[ "$(command -v varnex)" = /usr/bin/varnex ]
for file in "${installed[@]}"; do
    [ -f "$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
man -w varnex | grep -qx /usr/share/man/man1/varnex.1.gz
# The menu entry's command starts the panel: its window shows, on an X server of its own and in
# the test network (the panel binds port 7777).
read -ra command <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/varnex.desktop)"
"$source_dir/tests/netns/run.sh" "$source_dir/tests/e2e/run-e2e.sh" \
    "$source_dir/tests/e2e/window-shows.sh" "${command[@]}"
echo "installed: $(command -v varnex), manual page, menu entry, metadata and icons in place;" \
    "the menu entry starts the panel"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnex </dev/null >/dev/null
trap - EXIT
for file in "${installed[@]}"; do
    [ ! -e "$file" ] || { echo "left behind after removal: $file" >&2; exit 1; }
done
echo "removed cleanly"
