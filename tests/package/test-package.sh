#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: it installs with apt-get,
# puts varnex on PATH, its menu entry and icons in place, and removes cleanly.
# Installs into this system, so it runs as root only, and not where varnex is already installed.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

desktop-file-validate "$source_dir/app/varnex.desktop"
echo "desktop entry: valid"

rm -f "$build"/varnex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/varnex_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"), depends: $depends"
case "$depends" in *libqt6widgets6*) ;; *) echo "no Qt Widgets in the dependencies" >&2; exit 1 ;; esac
dpkg-deb -c "$deb" | grep './usr/bin/varnex$' >/dev/null

if [ "$(id -u)" -ne 0 ]; then
    echo "install check skipped: needs root"
    exit 0
fi
if dpkg -s varnex >/dev/null 2>&1; then
    echo "install check skipped: varnex is installed here already"
    exit 0
fi
trap 'apt-get purge -y -qq varnex >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" </dev/null >/dev/null
[ "$(command -v varnex)" = /usr/bin/varnex ]
[ -f /usr/share/applications/varnex.desktop ]
[ -f /usr/share/icons/hicolor/32x32/apps/varnex.png ]
[ -f /usr/share/icons/hicolor/scalable/apps/varnex.svg ]
echo "installed: $(command -v varnex), menu entry and icons in place"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnex </dev/null >/dev/null
trap - EXIT
if command -v varnex >/dev/null || [ -e /usr/share/applications/varnex.desktop ] \
        || [ -e /usr/share/icons/hicolor/32x32/apps/varnex.png ]; then
    echo "files left behind after removal" >&2
    exit 1
fi
echo "removed cleanly"
