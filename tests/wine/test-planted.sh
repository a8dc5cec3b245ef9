#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The Windows program reads nothing from a folder that another user could make: no path of the
# build machine is in the .exe (on Windows such a path is read against the system drive, where
# any signed-in user may make folders), Qt loads no plugin from disk, and no DLL is taken from
# the program's own folder. Under Wine, folders are planted where a Qt that loads plugins would
# look, each holding a marker DLL: the Qt prefix this build was installed to, on drive C:, and
# the program's own folder's plugins, platforms and styles; a file of Qt's logging rules in the
# system's configuration folder (ProgramData, where any user may make folders); and beside the
# program a DLL for each it imports that Windows would look for there (planted-dll.c). The
# program, copied into a folder of its own, is started under strace until its window shows (its
# platform and style are loaded by then), and then ended; no planted folder or marker may appear
# among the files it asked the system for, and no planted DLL may have been loaded. Then once
# more, installed for the current user, beside the same DLLs.
# Run it beside a Wine of its own (run-wine.sh), on an X server (run-e2e.sh), in the test network.
#   test-planted.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$1
program=$build/app/varnex.exe
here=$(cd "$(dirname "$0")" && pwd)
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

# The DLLs to plant beside the program: each it imports but the KnownDLLs and the API sets, which
# Windows takes from its own folders wherever the program lies (the KnownDLLs as Windows 10
# lists them in the registry), exporting the functions the program takes from it; and each that
# cmake/windows.cmake delay-loads instead, exporting all the functions the build made a
# delay-load library of.
known='advapi32|clbcatq|combase|comdlg32|coml2|difxapi|gdi32|gdiplus|imagehlp|imm32|kernel32|msctf|'
known+='msvcrt|normaliz|nsi|ole32|oleaut32|psapi|rpcrt4|sechost|setupapi|shcore|shell32|shlwapi|'
known+='user32|wldap32|ws2_32'
dlls=$work/dlls
mkdir -p "$dlls"
x86_64-w64-mingw32-objdump -p "$program" |
    awk '/^\tDLL Name: /{ dll = tolower($3); next } /^$/{ dll = "" }
         dll && /^\t[0-9a-f]+\t/{ print dll, $NF }' |
    grep -v -E "^((api|ext)-ms-.*|($known)\.dll) " >"$work/imports" || true
for def in "$build"/delay-load/lib*.a.def; do
    [ -e "$def" ] || continue
    name=${def##*/lib}
    sed -n "s/^    \(.*\)$/${name%.a.def}.dll \1/p" "$def" >>"$work/imports"
done
mapfile -t names < <(cut -d' ' -f1 "$work/imports" | sort -u)
[ ${#names[@]} -gt 0 ] ||
    fail "no DLL to plant: the .exe imports none but KnownDLLs, and none is delay-loaded"
for name in "${names[@]}"; do
    { echo "LIBRARY $name"; echo EXPORTS
      sed -n "s/^${name//./\\.} \(.*\)$/    \1=PlantedStub/p" "$work/imports" | sort -u; } \
        >"$dlls/${name%.dll}.def"
    x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$dlls/$name" "$here/planted-dll.c" \
        "$dlls/${name%.dll}.def"
done
cp "$dlls"/*.dll "$folder/"

# After a run beside the planted DLLs, whose loads Wine wrote to the file given (WINEDEBUG's
# loaddll): none of them ran (its marker) or was loaded at all (a "native" DLL, in Wine's words,
# from elsewhere than System32), and the program loaded DLLs of their names from System32: a run
# that loaded none of them would prove nothing. (Wine's own DLLs that import one of these names
# find the planted file too, and take Wine's own instead: "builtin", under the planted file's
# name. Windows takes theirs from System32.)
check_dlls() {
    local dir=$1 loads=$2 markers name native system=()
    markers=$(cd "$dir" && ls -- *.loaded 2>/dev/null || true)
    [ -z "$markers" ] || fail "planted DLLs loaded from beside the program in $dir:" $markers
    for name in "${names[@]}"; do
        # Loaded L"C:\\windows\\system32\\dwmapi.dll" at 00000002EF230000: builtin
        native=$(grep -i -E "Loaded L\"[^\"]*\\\\$name\" at [0-9a-f]+: native" "$loads" |
            grep -v -i -F 'L"C:\\windows\\system32\\' || true)
        [ -z "$native" ] || fail "$name loaded from elsewhere than System32: $native"
        if grep -q -i -F "L\"C:\\\\windows\\\\system32\\\\$name\"" "$loads"; then
            system+=("$name")
        fi
    done
    [ ${#system[@]} -gt 0 ] ||
        fail "the program loaded none of the planted DLLs' names: the run shows nothing"
    echo "none of the ${#names[@]} planted DLLs loaded from $dir; from System32:" "${system[@]}"
}

# Every process Wine starts for the program, followed, with the paths it names; Wine's list of
# the DLLs it loads.
(cd "$folder" && WINEDEBUG=-all,+loaddll exec strace -f -qq -s 512 -e trace=%file \
    -o "$work/trace" wine 'C:\Panel\varnex.exe' 2>"$work/loads") &
shown=1
timeout 120 xdotool search --sync --onlyvisible --name '^VARNEX  V1\.0' >/dev/null || shown=
wineserver -k
wait || true # strace ends as the program did: killed
check_dlls "$folder" "$work/loads"
[ -n "$shown" ] || fail "the window did not show"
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
echo "nothing planted was looked at (${#planted[@]} folders, $(wc -l <"$work/trace") calls traced)"

# Installed for the current user (as tests/wine/test-setup.sh installs it), into a folder of the
# user's own, beside the same DLLs.
wine "$build/app/varnex-setup.exe" /S /CurrentUser || fail "the installer ended with $?"
installed=$(wine cmd /c echo '%LOCALAPPDATA%\Programs\VARNEX' | tr -d '\r')
unix_installed=$(wine winepath -u "$installed" | tr -d '\r')
[ -f "$unix_installed/varnex.exe" ] || fail "no varnex.exe in $installed after the install"
cp "$dlls"/*.dll "$unix_installed/"
(cd "$unix_installed" && WINEDEBUG=-all,+loaddll exec wine "$installed\varnex.exe" \
    2>"$work/installed-loads") &
shown=1
timeout 120 xdotool search --sync --onlyvisible --name '^VARNEX  V1\.0' >/dev/null || shown=
wineserver -k
wait || true
check_dlls "$unix_installed" "$work/installed-loads"
[ -n "$shown" ] || fail "the installed program's window did not show"
echo "PASS"
