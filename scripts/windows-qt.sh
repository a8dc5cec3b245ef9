#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Prints the prefix of a static Qt for 64-bit Windows, built with MinGW-w64 from Debian's own
# qt6-base source at the version of the installed qt6-base-dev, whose moc, rcc and uic it uses.
# Built once (20 to 30 minutes on two cores: 916 build steps for Qt 6.4, 1013 for 6.8) into
#   /var/cache/varnex/qt-mingw-VERSION-HASH   (or $VARNEX_CACHE/...),
# HASH covering the source version, the configure options, the MinGW compiler and runtime
# versions, the toolchain file and the recipe's number below, and reused after. Any user who may
# build may rebuild it: the cache is handed to whoever builds next.
# Beside Qt the prefix holds varnex-notices/: what the program's notices are made from (the
# third-party code this build compiled in, from the source's qt_attribution.json files, by
# scripts/qt-attribution.py; the LGPL and GPL texts of Qt's source; which source and changes).
# Everything but the prefix goes to standard error. Needs what `scripts/deps.sh windows` installs.
#   scripts/windows-qt.sh --prepare
# only makes the cache usable by this user and builds nothing: for a caller that then builds in
# the background, without a terminal, where sudo cannot ask for a password (./test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64.cmake
cache=${VARNEX_CACHE:-/var/cache/varnex}
# Raised whenever the way Qt is built or installed changes beyond its options and patches (what
# scripts/qt-attribution.py writes into the prefix among them).
recipe=3

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# The cache folder made this user's, and whatever an earlier builder left in it (a source tree,
# a build tree, an older prefix) handed over to this one, who replaces or removes it. Not while
# another build runs: it would lose what it is writing. The lock is opened for reading, which any
# user may, whoever made it: flock needs no more.
take_cache() {
    if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
        "${as_root[@]}" install -d -o "$(id -u)" -g "$(id -g)" "$cache"
    fi
    [ -e "$cache/.lock" ] || : >"$cache/.lock"
    exec 9<"$cache/.lock"
    if ! flock -n 9; then
        echo "Waiting for another build of the Windows Qt in $cache to end" >&2
        flock 9
    fi
    if [ -n "$(find "$cache" -mindepth 1 \( ! -user "$(id -u)" -o ! -perm -u+w \) -print -quit)" ]; then
        "${as_root[@]}" chown -R "$(id -u):$(id -g)" "$cache"
        chmod -R u+w "$cache"
    fi
}
if [ "${1:-}" = --prepare ]; then
    take_cache
    exit 0
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# The source version (no binNMU suffix) is the one to fetch; its upstream part names the prefix.
source_version=$(dpkg-query -W -f='${source:Version}\n' qt6-base-dev | head -n 1)
qt_version=${source_version#*:}
qt_version=${qt_version%%[+~-]*}
# Our changes to Qt's source, written for each Qt release the panel is built with, applied in
# name order; each says what it changes and why. A release without them is not built: its
# Windows panel would lack the reply's live region, and read logging rules any user may plant.
patch_dir=$root/scripts/qt-patches/${qt_version%.*}
shopt -s nullglob
patches=("$patch_dir"/*.patch)
shopt -u nullglob
if [ ${#patches[@]} -eq 0 ]; then
    echo "No changes to Qt ${qt_version%.*} in $patch_dir: write them for this Qt (see those for" \
        "the other releases in scripts/qt-patches/) before building the Windows panel with it" >&2
    exit 1
fi

# Only what the panel and its tests use: Core, Gui, Widgets, Test and the Windows platform.
options=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    # No path of the build machine in the program, and none for Windows to read: Qt's prefix is
    # the program's own folder (a static Qt's relocatable prefix), and Qt loads no plugin from
    # disk (only those linked in), so it never looks for DLLs in a folder another user may make,
    # such as C:\var\cache\... for the prefix this build was installed to.
    -DFEATURE_relocatable=ON
    -DFEATURE_library=OFF
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake"
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    # pkg-config would hand the build machine's own Linux libraries to a Windows build.
    -DFEATURE_pkg_config=OFF
    -DFEATURE_androiddeployqt=OFF
    # Modules.
    -DFEATURE_gui=ON
    -DFEATURE_widgets=ON
    -DFEATURE_testlib=ON
    -DFEATURE_network=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DINPUT_opengl=no
    -DFEATURE_opengl=OFF
    -DFEATURE_vulkan=OFF
    # Third-party code: the copies in Qt's source, as there are no MinGW builds of them.
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_libb2=OFF
    -DFEATURE_system_textmarkdownreader=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_icu=OFF
    # Debian's source leaves out the Wintab headers that tablet input needs.
    -DFEATURE_tabletevent=OFF
    # Qt 6.4 compiles its DirectWrite font database only with direct2d on, and the Windows
    # platform refers to it; direct2d1_1 off leaves out the separate Direct2D platform.
    -DFEATURE_direct2d=ON
    -DFEATURE_direct2d1_1=OFF
    # Images: PNG only (our icon, Qt's own cursors), plus the small built-in BMP/XPM readers.
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    # Documents the panel never writes or reads.
    -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    # Widgets the panel does not use and no widget it uses needs (it has line edits, push
    # buttons, labels, group boxes and message boxes). The input dialog stays: Qt 6.4's
    # Windows Vista style includes its header whatever the features.
    -DFEATURE_mdiarea=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_filedialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_fontcombobox=OFF
    -DFEATURE_progressdialog=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_undoview=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_datawidgetmapper=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_toolbox=OFF
    -DFEATURE_syntaxhighlighter=OFF
)
# From Qt 6.8 the style plugin always builds the Windows 11 style too, whose shadows are graphics
# effects; those need the graphics view.
if dpkg --compare-versions "$qt_version" lt 6.8; then
    options+=(-DFEATURE_graphicsview=OFF)
fi
# Qt is linked into the .exe, so it gets the program's compiler protections: the stack protector
# and fortified C library calls (libssp, linked in statically with the program).
protect="-fstack-protector-strong -D_FORTIFY_SOURCE=2"
# A new compiler or MinGW runtime makes a new Qt: code built by an older one may not link or
# behave the same with the program built by the new one.
compilers=$(dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)
hash=$({
    printf '%s\n' "$recipe" "$source_version" "${options[@]}" "$protect" "$compilers"
    x86_64-w64-mingw32-g++-posix --version | head -n 1
    sed -e 's/^[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' "$toolchain"
    cat "${patches[@]}"
} | sha256sum | cut -c1-10)
prefix=$cache/qt-mingw-$qt_version-$hash
# Written only after a complete install: a prefix without it is from an interrupted build.
stamp=$prefix/varnex-qt-complete
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# One build at a time per cache; the second waits and then finds the prefix done.
take_cache
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# Source, build tree and apt's files for the fetch, one per source version. The build tree
# outlives an interruption or a failure, so the next run, with the same or changed options,
# rebuilds only what they change.
work=$cache/work-qt-mingw-$source_version
src=$work/src
build=$work/build
# A source tree patched otherwise is fetched anew.
patched=$(cat "${patches[@]}" | sha256sum | cut -c1-10)
if [ "$(cat "$src/.fetched" 2>/dev/null)" != "$patched" ]; then
    echo "Fetching qt6-base $source_version source" >&2
    rm -rf "$src" "$work/apt" "$work/fetch"
    mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/apt/cache/archives/partial" \
        "$work/fetch"
    # deb-src lines for the mirrors the system already uses, in apt files of our own: the
    # system's apt setup stays as it is.
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list
    fi >"$work/apt/sources.list"
    for f in /etc/apt/sources.list.d/*.list; do
        if [ -f "$f" ]; then sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"; fi
    done >>"$work/apt/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822 stanzas: those of type deb, enabled, become deb-src.
        awk '
            BEGIN { RS = ""; ORS = "" }
            {
                n = split($0, lines, "\n"); keep = 0; off = 0; out = ""
                for (i = 1; i <= n; i++) {
                    l = lines[i]
                    if (l ~ /^#/) continue
                    if (tolower(l) ~ /^types:/) {
                        if (l ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
                        l = "Types: deb-src"
                    }
                    if (tolower(l) ~ /^enabled:[[:space:]]*no/) off = 1
                    out = out l "\n"
                }
                if (keep && !off) print out "\n"
            }' "$f"
    done >"$work/apt/parts/system.sources"
    apt=(-o Dir::Etc::SourceList="$work/apt/sources.list"
        -o Dir::Etc::SourceParts="$work/apt/parts"
        -o Dir::State::Lists="$work/apt/lists"
        -o Dir::Cache="$work/apt/cache")
    apt-get -q "${apt[@]}" update >&2
    (cd "$work/fetch" && apt-get -q "${apt[@]}" source "qt6-base=$source_version") >&2
    unpacked=$(find "$work/fetch" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')
    mv "$unpacked" "$src"
    rm -rf "$work/fetch" "$work/apt"
    for patch in "${patches[@]}"; do
        echo "Applying $(basename "$patch")" >&2
        patch -d "$src" -p1 --forward --batch <"$patch" >&2
    done
    echo "$patched" >"$src/.fetched"
fi

echo "Building Qt $qt_version for Windows into $prefix" >&2
start=$SECONDS
# Options left out since the last configure would linger in its cache.
if [ "$(cat "$build/varnex-options" 2>/dev/null)" != "$hash" ]; then
    rm -f "$build/CMakeCache.txt"
fi
# The source and build folders' names mapped away: where the cache is changes no byte built.
maps="-ffile-prefix-map=$src=qtbase -ffile-prefix-map=$build=qtbase-build"
cmake -S "$src" -B "$build" "${options[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    "-DCMAKE_C_FLAGS=$protect $maps" "-DCMAKE_CXX_FLAGS=$protect $maps" \
    -DCMAKE_INSTALL_PREFIX="$prefix" >&2
echo "$hash" >"$build/varnex-options"
cmake --build "$build" --parallel "$(nproc)" >&2
rm -rf "$prefix"
cmake --install "$build" >&2
notices=$prefix/varnex-notices
mkdir -p "$notices"
python3 "$root/scripts/qt-attribution.py" "$src" "$build" "$notices/qt-components.json"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$notices/"
{
    echo "qt6-base $source_version"
    for patch in "${patches[@]}"; do
        echo "$(basename "$patch") $(sha256sum <"$patch" | cut -d' ' -f1)"
    done
} >"$notices/qt-source"
touch "$stamp"
rm -rf "$work"
echo "Qt $qt_version for Windows built in $(((SECONDS - start) / 60)) minutes" >&2
echo "$prefix"
