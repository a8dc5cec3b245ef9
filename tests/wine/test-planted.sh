#!/usr/bin/env bash
# The Windows program reads nothing from a folder that another user could make: no path of the
# build machine is in the .exe (on Windows such a path is read against the system drive, where
# any signed-in user may make folders), and Qt loads no plugin from disk. Under Wine, folders
# are planted where a Qt that loads plugins would look, each holding a marker DLL: the Qt prefix
# this build was installed to, on drive C:, and the program's own folder's plugins, platforms and
# styles; and a file of Qt's logging rules in the system's configuration folder (ProgramData,
# where any user may make folders). The program, copied into a folder of its own, is started under strace until its window
# shows (its platform and style are loaded by then), and then ended; no planted folder or marker
# may appear among the files it asked the system for.
# Run it beside a Wine of its own (run-wine.sh), on an X server (run-e2e.sh), in the test network.
#   test-planted.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$1
program=$build/app/varnex.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The build's own folders, by name, wherever they lie: its source folder and build folder as
# CMake recorded them, the Qt prefix it was built against and the cache folder holding that. In
# the .exe's 8-bit and 16-bit (QString's) strings alike.
cache_entry() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
qt_prefix=$(cat "$build/varnex-qt")
folders=("$(cache_entry CMAKE_HOME_DIRECTORY)" "$(cache_entry CMAKE_CACHEFILE_DIR)" "$qt_prefix"
    "$(dirname "$qt_prefix")")
for folder in "${folders[@]}"; do
    [[ $folder == /?* ]] || fail "no folder of the build's named in $build: '$folder'"
done
texts=$({ strings -a "$program"; strings -a -e l "$program"; })
named=()
for folder in "${folders[@]}"; do named+=(-e "$folder"); done
found=$(grep -F "${named[@]}" <<<"$texts" || true)
[ -z "$found" ] || fail "the build's folders named in $program: $found"
# Other absolute Unix paths, such as the toolchain's own: one of the folders at a Unix system's
# root, at a string's start or after a space, quote or equals sign ("qt_prfxpath=/usr/...").
# (Qt's own resources are named ":/qt-project.org/...", and a slash between two letters is often
# mere data.)
root='usr|var|home|tmp|root|build|builds|opt|srv|mnt|media|etc|work|nix|run|proc|sys|lib|lib64|bin|sbin|data'
paths=$(grep -E "(^|[ \"=])/($root)/" <<<"$texts" || true)
[ -z "$paths" ] || fail "absolute Unix paths in $program: $paths"
echo "no path of the build's (${folders[*]}) nor other absolute Unix path in varnex.exe"

drive=$WINEPREFIX/drive_c
planted=()
# The prefix the build's Qt was installed to, as Windows would read it (C:\var\cache\...).
planted+=("$drive$qt_prefix/plugins")
folder=$drive/Panel
mkdir -p "$folder"
cp "$program" "$folder/varnex.exe"
planted+=("$folder/plugins" "$folder/platforms" "$folder/styles")
for dir in "${planted[@]}"; do
    for kind in platforms styles accessible accessiblebridge imageformats; do
        mkdir -p "$dir/$kind"
        cp "$drive/windows/system32/version.dll" "$dir/$kind/qvarnexmarker.dll"
    done
    cp "$drive/windows/system32/version.dll" "$dir/qvarnexmarker.dll"
done
# Rules that would switch every message of Qt's on, had the program read them.
rules=$drive/ProgramData/QtProject
mkdir -p "$rules"
printf '[Rules]\n*=true\n' >"$rules/qtlogging.ini"
planted+=("$rules")

# Every process Wine starts for the program, followed, with the paths it names.
(cd "$folder" && exec strace -f -qq -s 512 -e trace=%file -o "$work/trace" \
    wine 'C:\Panel\varnex.exe') &
timeout 120 xdotool search --sync --onlyvisible --name '^VARNEX  V1\.0' >/dev/null ||
    fail "the window did not show"
wineserver -k
wait || true # strace ends as the program did: killed
# The program itself ran under the trace, not only Wine's start of it (whose command line names
# the .exe): Qt in the program looks for its configuration file beside the program, which
# nothing of Wine's does.
grep -q -i -E '"[^"]*(/drive_c|/dosdevices/c:)/Panel/qt6?\.conf"' "$work/trace" ||
    fail "strace saw nothing of the program: not its look for a qt.conf beside it"
# Wine names a file on drive C: as the prefix's c:/... or drive_c/..., in the case asked for:
# each planted folder is looked for by its path on the drive, in any case.
patterns=(-e qvarnexmarker)
for dir in "${planted[@]}"; do patterns+=(-e "${dir#"$drive"}"); done
touched=$(grep -i -F "${patterns[@]}" "$work/trace" | head -n 20 || true)
[ -z "$touched" ] || fail "the program looked in a planted folder: $touched"
echo "PASS: nothing planted was looked at (${#planted[@]} folders, $(wc -l <"$work/trace") calls traced)"
