#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The installer, varnex-setup.exe: its manifest says it is DPI-aware and asks for no elevation,
# and it has the program's icon and version. Then under Wine, once for all users (Wine's user is an
# administrator, so a plain /S installs for all users), once for the current user, and once more
# for the current user beside another program in the same folder:
#   - a silent install puts the program (the build's own bytes, dated at the commit) with its
#     notices (the build's, which check-notices.py reads: every component of our Qt's build, the
#     runtimes, the licences), the Start-menu shortcut and the uninstall entry in place, and
#     changes nothing else on the drive or in the registry;
#   - the program the shortcut points at starts from there and sends a command in the test
#     network (tst_e2e's clickAndReply, as tst_e2e_wine runs it);
#   - the silent uninstall command of the entry leaves the drive and the registry as they were.
#     NSIS's uninstaller works from a copy of itself in the temp folder, which it leaves for
#     Windows to delete at the next start: that copy, and its note for the next start, are all
#     that may stay.
# Then what may go wrong around an install:
#   - with the installed program running, installing again and uninstalling each end with exit
#     code 2 and change nothing;
#   - an install into another folder takes the place of the first: one program, one entry;
#   - an install into another folder that fails (a full drive; a folder that cannot be made, as a
#     file is in its way) ends with exit code 2 and leaves the earlier install as it was;
#   - a program that holds its file after the installer found it closed (hold_file.exe, as a
#     panel started in between would): the uninstaller ends with exit code 2 and takes nothing
#     away, not its entry; a move ends with exit code 3, installed in the new folder, the
#     earlier file noted for deletion at Windows' next start, which takes it and its folders;
#   - an install over an older version (an installer of version 0.9 made here, holding another
#     program) leaves exactly what an install of this version alone leaves.
# Run it beside a Wine of its own (run-wine.sh), on an X server (run-e2e.sh), in the test network,
# as root in its own mount namespace (it mounts a small drive).
#   test-setup.sh WINDOWS_BUILD_DIR TST_E2E VERSION [CASE...]
# CASE: only those of the checks after the three installs, by the name they print.
set -euo pipefail
build=$1 tst_e2e=$(realpath "$2") version=$3
shift 3
cases=("$@")
here=$(cd "$(dirname "$0")" && pwd)
setup=$build/app/varnex-setup.exe
program=$build/app/varnex.exe
notices=("$build"/windows/notices/*.txt)
holder=$build/tests/hold_file.exe
epoch=$(cat "$build/windows/source-date-epoch")
drive=$WINEPREFIX/drive_c
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\VARNEX'
work=$(mktemp -d)
trap 'umount "$work/d" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

windows_variable() { wine cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { realpath -m "$(wine winepath -u "$1" | tr -d '\r')"; }
relative() { echo "${1#"$drive/"}"; }

# What the drive holds, and the registry as Wine keeps it (system.reg: HKEY_LOCAL_MACHINE,
# user.reg: HKEY_CURRENT_USER) as a sorted list of keys and values, each value with its key, each
# key with the keys it lies in (Wine's file names only keys that hold values or nothing). Left
# out: the time each key was written, and Wine's record of the display devices it finds, which
# it writes afresh at each start. The uninstaller's copy in the temp folder, and its note for the
# next start, are left out here and checked on their own. Wine writes its registry to those
# files as its server ends: the server ends here, and every program with it, and another starts
# that stays, as run-wine.sh's.
uninstaller_copy='^\./users/[^/]+/Temp/~nsu[0-9A-F]+\.tmp(/Un\.exe)?$'
snapshot() {
    wineserver -k
    wineserver -w
    (cd "$drive" && find . | grep -vE "$uninstaller_copy" | sort) >"$work/$1.files"
    for hive in system user; do
        awk '/^\[/ { sub(/\] [0-9]+$/, "")
                     key = substr($0, 2)
                     devices = key ~ /^System\\\\CurrentControlSet\\\\(Control\\\\(Class|Video)|Enum)\\\\/
                     if (devices) next
                     n = split(key, parts, /\\\\/)
                     path = parts[1]
                     print "key " path
                     for (i = 2; i <= n; i++) { path = path "\\\\" parts[i]; print "key " path }
                     next }
             devices || /^$/ || /^#time=/ || /^"PendingFileRenameOperations"=/ { next }
             { print "value " key " " $0 }' "$WINEPREFIX/$hive.reg" | sort -u >"$work/$1.$hive"
    done
    wineserver --persistent
}
# The uninstaller returns at once and leaves the work to its copy in the temp folder: waits
# until the copy has begun (the program is gone; given no program, the uninstaller has returned,
# and Wine starts a process before it returns) and ended (no such program runs in this test's
# network).
wait_for_uninstaller_copy() {
    local net deadline=$((SECONDS + 120)) running process
    net=$(readlink /proc/self/ns/net)
    while :; do
        running=
        for process in /proc/[0-9]*; do
            [ "$(readlink "$process/ns/net" 2>/dev/null)" = "$net" ] || continue
            if tr '\0' ' ' <"$process/cmdline" 2>/dev/null |
                grep -qE '\\~nsu[0-9A-F]+\.tmp\\Un\.exe'; then
                running=1
            fi
        done
        [ -z "$running" ] && { [ -z "$1" ] || [ ! -e "$1" ]; } && return
        [ $SECONDS -lt $deadline ] || fail "the uninstaller has not ended after 120 s"
        sleep 0.2
    done
}
# Files deleted at the next start: none but the uninstallers' copies in the temp folder.
check_pending_deletions() {
    local pending
    pending=$(sed -n 's/^"PendingFileRenameOperations"=str(7):"\(.*\)"$/\1/p' "$WINEPREFIX/system.reg" |
        sed 's/\\\\/\\/g; s/\\0/\n/g' | grep -v '^$' || true)
    if [ -n "$pending" ] &&
        grep -vE '^\\\?\?\\C:\\users\\[^\\]+\\Temp\\~nsu[0-9A-F]+\.tmp(\\Un\.exe)?$' <<<"$pending"; then
        fail "files other than the uninstaller's copy to be deleted at the next start (above)"
    fi
}
# The hive after the install without the uninstall entry's key and values, nor the key of the
# list of installed programs where the hive before the install had none.
without_entry() {
    local entry=${key//\\/\\\\} list
    list=${entry%\\\\*}
    grep -vF -e "key $entry" -e "value $entry " "$2" |
        if grep -qxF "key $list" "$1"; then cat; else grep -vxF "key $list"; fi
}

# The entry's values, one "name=value" a line.
entry() {
    wine reg query "$1\\$key" | tr -d '\r' |
        sed -n 's/^    \([A-Za-z]*\)    REG_[A-Z_]*    \(.*\)$/\1=\2/p'
}
value() { sed -n "s/^$2=//p" <<<"$1"; }
expect() {
    [ "$2" = "$3" ] || fail "$1: \"$2\", expected \"$3\""
}

# The version numbers of a Windows program's version resource, as Explorer shows them (file,
# product), and the hashes of its icons' pictures.
version_numbers() {
    wrestool -x --raw -t 16 "$1" | perl -0777 -ne '
        /\xBD\x04\xEF\xFE.{4}(.{16})/s or die "no version resource\n";
        printf "%d.%d.%d.%d %d.%d.%d.%d\n", map { ($_ >> 16, $_ & 0xFFFF) } unpack "V4", $1'
}
icons() {
    local name
    for name in $(wrestool -l -t 3 "$1" | sed -n 's/.*--name=\([0-9]*\) .*/\1/p'); do
        wrestool -x --raw -t 3 -n "$name" "$1" | sha256sum
    done | sort
}
manifest=$(wrestool -x --raw -t 24 "$setup")
grep -qF '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
    <<<"$manifest" || fail "the installer's manifest does not say it is DPI-aware: $manifest"
grep -qF '<requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
    fail "the installer's manifest asks for more than the user's rights: $manifest"
expect "the installer's version" "$(version_numbers "$setup")" "$(version_numbers "$program")"
if [ -z "$(icons "$program")" ] || [ "$(icons "$setup")" != "$(icons "$program")" ]; then
    fail "the installer's icons are not the program's"
fi
echo "manifest DPI-aware as the user; version $(version_numbers "$setup"); the program's icons"

row() {
    local name=$1 root=$2 other_root=$3 folder=$4 menu=$5 start=$6
    shift 6
    echo "== $name: varnex-setup.exe $*"
    local unix_folder unix_menu
    unix_folder=$(unix_path "$folder")
    unix_menu=$(unix_path "$menu")
    snapshot before

    wine "$setup" "$@" || fail "the installer ended with $?"
    snapshot installed
    # The drive: the program and the uninstaller in their folder, the folders made for it, the
    # shortcut; nothing else.
    local made=$unix_folder expected
    while ! grep -qxF "./$(relative "$(dirname "$made")")" "$work/before.files"; do
        made=$(dirname "$made")
    done
    expected=$({
        for path in "$unix_folder" "$unix_folder/varnex.exe" "$unix_folder/uninstall.exe" \
            "$unix_menu/VARNEX Relay Panel.lnk"; do
            echo "./$(relative "$path")"
        done
        for path in "${notices[@]}"; do
            echo "./$(relative "$unix_folder/$(basename "$path")")"
        done
        local up=$unix_folder
        while [ "$up" != "$made" ]; do
            up=$(dirname "$up")
            echo "./$(relative "$up")"
        done
    } | sort)
    diff <(comm -13 "$work/before.files" "$work/installed.files") <(echo "$expected") ||
        fail "the install added other files than those (> expected, < found)"
    [ -z "$(comm -23 "$work/before.files" "$work/installed.files")" ] ||
        fail "the install took files away: $(comm -23 "$work/before.files" "$work/installed.files")"
    cmp "$program" "$unix_folder/varnex.exe" || fail "the installed program is not the build's"
    for path in "${notices[@]}"; do
        cmp "$path" "$unix_folder/$(basename "$path")" || fail "$(basename "$path") is not the build's"
    done
    "$here/check-notices.py" "$build" "$unix_folder" || fail "the installed folder's notices (above)"
    # makensis keeps a file's time to two seconds, as FAT does.
    for path in "$unix_folder"/*.exe "$unix_folder"/*.txt; do
        [ "$(basename "$path")" = uninstall.exe ] ||
            expect "the time of the installed $(basename "$path")" "$(stat -c %Y "$path")" \
                $((epoch - epoch % 2))
    done

    # The registry: the entry, in the right hive, and nothing else.
    local hive=user other_hive=system
    [ "$root" = HKLM ] && hive=system other_hive=user
    cmp -s "$work/before.$other_hive" "$work/installed.$other_hive" ||
        fail "the install changed $other_root: $(diff "$work/before.$other_hive" \
            "$work/installed.$other_hive")"
    diff "$work/before.$hive" <(without_entry "$work/before.$hive" "$work/installed.$hive") ||
        fail "the install changed $root beside its entry (above)"
    local values
    values=$(entry "$root")
    echo "$values"
    expect DisplayName "$(value "$values" DisplayName)" "VARNEX Relay Panel"
    expect DisplayVersion "$(value "$values" DisplayVersion)" "$version"
    expect Publisher "$(value "$values" Publisher)" "VARNEX"
    expect DisplayIcon "$(value "$values" DisplayIcon)" "$folder\\varnex.exe,0"
    expect InstallLocation "$(value "$values" InstallLocation)" "$folder"
    expect UninstallString "$(value "$values" UninstallString)" "\"$folder\\uninstall.exe\""
    expect QuietUninstallString "$(value "$values" QuietUninstallString)" \
        "\"$folder\\uninstall.exe\" /S"
    local bytes size
    bytes=$(cat "$unix_folder"/* | wc -c)
    size=$(($(value "$values" EstimatedSize)))
    if [ $((size * 1024)) -gt $bytes ] || [ $(((size + 1) * 1024)) -le $bytes ]; then
        fail "EstimatedSize: $size KiB for $bytes bytes"
    fi

    # The shortcut: to the installed program, starting in its folder.
    local target directory
    { read -r target && read -r directory; } < <("$here/shortcut.pl" "$unix_menu/VARNEX Relay Panel.lnk")
    expect "the shortcut's target" "$target" "$folder\\varnex.exe"
    expect "the shortcut's folder" "$directory" "$folder"
    # Started as the shortcut starts it: that program, in that folder. (Within five minutes: its
    # own waits are far shorter, and a hang is better told here than by ctest's time limit.)
    if [ "$start" = start ]; then
        (cd "$(unix_path "$directory")" &&
            VARNEX_BIN=$target VARNEX_LAUNCHER=wine timeout -k 10 300 "$tst_e2e" clickAndReply) ||
            fail "the program the shortcut points at did not pass clickAndReply ($?)"
    fi

    # The entry's silent uninstall command, as Windows runs it.
    local quiet uninstaller
    quiet=$(value "$values" QuietUninstallString)
    uninstaller=${quiet%\" /S}
    uninstaller=${uninstaller#\"}
    wine "$uninstaller" /S || fail "the uninstaller ended with $?"
    wait_for_uninstaller_copy "$unix_folder/varnex.exe"
    snapshot uninstalled
    diff "$work/before.files" "$work/uninstalled.files" ||
        fail "the uninstall left the drive changed (< before, > after)"
    for hive in system user; do
        diff "$work/before.$hive" "$work/uninstalled.$hive" ||
            fail "the uninstall left $hive.reg changed (< before, > after)"
    done
    check_pending_deletions
    echo "== $name: passed"
}

user_programs="$(windows_variable LOCALAPPDATA)\\Programs"
program_files=$(windows_variable ProgramFiles)
program_data=$(windows_variable ProgramData)
app_data=$(windows_variable APPDATA)
all_menu="$program_data\\Microsoft\\Windows\\Start Menu\\Programs"
user_menu="$app_data\\Microsoft\\Windows\\Start Menu\\Programs"
# Files and registry now as in an earlier snapshot.
same_as() {
    diff "$work/$1.files" "$work/$2.files" || fail "$3: the drive differs (< $1, > $2)"
    for hive in system user; do
        diff "$work/$1.$hive" "$work/$2.$hive" || fail "$3: $hive.reg differs (< $1, > $2)"
    done
}
# The entry's silent uninstall, as Windows runs it, waited for to its end (its program gone, or,
# given "kept", the program left in place).
uninstall() {
    local program
    program=$(unix_path "$1")/varnex.exe
    [ "${2:-}" != kept ] || program=
    wine "$1\\uninstall.exe" /S || fail "the uninstaller ended with $?"
    wait_for_uninstaller_copy "$program"
}
# Runs the program installed in a folder until the function returns, its window shown.
panel=
start_panel() {
    wine "$1\\varnex.exe" &
    panel=$!
    timeout 120 xdotool search --sync --onlyvisible --name '^VARNEX  V1\.0' >/dev/null ||
        fail "the installed program's window did not show"
}

# The checks asked for: all of them, or those named on the command line.
wanted() {
    [ ${#cases[@]} -eq 0 ] && return 0
    local name
    for name in "${cases[@]}"; do [ "$name" = "$1" ] && return 0; done
    return 1
}
# A file held (hold_file.exe) until release_file, as a program started after the installer
# looked would hold it.
held=
hold_file() {
    : >"$work/hold"
    : >"$work/holder.out"
    wine "$holder" "$1" "$(wine winepath -w "$work/hold" | tr -d '\r')" >"$work/holder.out" &
    held=$!
    local deadline=$((SECONDS + 120))
    until grep -qx held <(tr -d '\r' <"$work/holder.out"); do
        kill -0 $held 2>/dev/null || fail "hold_file.exe ended: $(cat "$work/holder.out")"
        [ $SECONDS -lt $deadline ] || fail "hold_file.exe did not hold $1 within 120 s"
        sleep 0.2
    done
}
release_file() {
    rm -f "$work/hold"
    wait $held || fail "hold_file.exe ended with $?"
}

wanted "for all users" &&
    row "for all users" HKLM HKCU "$program_files\\VARNEX" "$all_menu" start /S
wanted "for the current user" &&
    row "for the current user" HKCU HKLM "$user_programs\\VARNEX" "$user_menu" start /S /CurrentUser
# Another program in the user's programs folder: the uninstall leaves it, and the folder.
other=$(unix_path "$user_programs")/Other
mkdir -p "$other"
echo "not varnex" >"$other/other.exe"
wanted "for the current user, beside another program" &&
    row "for the current user, beside another program" HKCU HKLM "$user_programs\\VARNEX" \
        "$user_menu" no-start /S /CurrentUser
folder="$program_files\\VARNEX"
unix_folder=$(unix_path "$folder")
# What the checks below start from and come back to, and what a plain install leaves.
snapshot before
wine "$setup" /S || fail "the installer ended with $?"
snapshot installed
uninstall "$folder"
# In place, as a caller that wants its exit code runs it; then as Windows runs it, from a copy.
# _?= takes the rest of the command line as the folder, unquoted: its words are given one by one
# (Wine would quote a word with a space in it).
read -r -a in_place <<<"_?=$folder"
# Without /D= an install goes where the earlier one went; /D= takes the rest of the line.
read -r -a usual <<<"/D=$folder"
earlier='C:\Earlier\VARNEX'
unix_earlier=$(unix_path "$earlier")

if wanted "while the program runs"; then
    echo "== while the program runs"
    wine "$setup" /S || fail "the installer ended with $?"
    (cd "$unix_folder" && find . -type f -exec sha256sum {} + | sort) >"$work/folder.sums"
    start_panel "$folder"
    status=0
    wine "$setup" /S || status=$?
    expect "the installer's exit code over the running program" $status 2
    status=0
    wine "$folder\\uninstall.exe" /S "${in_place[@]}" || status=$?
    expect "the uninstaller's exit code beside the running program" $status 2
    uninstall "$folder" kept
    diff "$work/folder.sums" <(cd "$unix_folder" && find . -type f -exec sha256sum {} + | sort) ||
        fail "the program's folder changed while it ran"
    snapshot running
    same_as installed running "while the program ran"
    uninstall "$folder"
    snapshot uninstalled
    same_as before uninstalled "uninstalled after the program ended"
    echo "== while the program runs: passed"
fi

if wanted "into another folder"; then
    echo "== into another folder"
    wine "$setup" /S "/D=$earlier" || fail "the first installer ended with $?"
    wine "$setup" /S "${usual[@]}" || fail "the second installer ended with $?"
    snapshot moved
    same_as installed moved "installed again into another folder"
    uninstall "$folder"
    snapshot uninstalled
    same_as before uninstalled "uninstalled after the move"
    echo "== into another folder: passed"
fi

# A move that cannot be made leaves the earlier install as it was (snapshot "earlier").
failed_move() {
    local what=$1 target=$2 status=0
    wine "$setup" /S "/D=$target" || status=$?
    expect "the installer's exit code $what" $status 2
    snapshot failed
    same_as earlier failed "after an install $what"
}
# The entry's uninstall command takes an install in FOLDER away, to what was there before.
uninstalled_from() {
    uninstall "$1"
    snapshot uninstalled
    same_as before uninstalled "uninstalled $2"
}

if wanted "onto a full drive"; then
    echo "== onto a full drive"
    # D: is 64 KiB, far less than the program.
    mkdir -p "$work/d"
    mount -t tmpfs -o size=64k varnex-full "$work/d"
    ln -s "$work/d" "$WINEPREFIX/dosdevices/d:"
    wine "$setup" /S "/D=$earlier" || fail "the first installer ended with $?"
    snapshot earlier
    failed_move "onto a full drive" 'D:\VARNEX'
    [ -z "$(ls -A "$work/d")" ] ||
        fail "the install left on D: $(find "$work/d" -mindepth 1 -printf "%P %s\n")"
    rm "$WINEPREFIX/dosdevices/d:"
    umount "$work/d"
    uninstalled_from "$earlier" "after an install onto a full drive"
    echo "== onto a full drive: passed"
fi

if wanted "into a folder that cannot be made"; then
    echo "== into a folder that cannot be made"
    wine "$setup" /S "/D=$earlier" || fail "the first installer ended with $?"
    echo "a file, not a folder" >"$drive/Blocked"
    snapshot earlier
    failed_move "into a folder that cannot be made" 'C:\Blocked\VARNEX'
    rm "$drive/Blocked"
    uninstalled_from "$earlier" "after an install into a folder that cannot be made"
    echo "== into a folder that cannot be made: passed"
fi

if wanted "a file held after the check"; then
    echo "== a file held after the check"
    # The uninstall: nothing is taken away, not the entry, while the program's file stays.
    wine "$setup" /S || fail "the installer ended with $?"
    hold_file "$folder\\varnex.exe"
    status=0
    wine "$folder\\uninstall.exe" /S "${in_place[@]}" || status=$?
    expect "the uninstaller's exit code beside a held program" $status 2
    release_file
    snapshot held
    same_as installed held "after an uninstall beside a held program"
    uninstall "$folder"
    # The move: done, and the earlier file taken at Windows' next start, with its folders.
    wine "$setup" /S "/D=$earlier" || fail "the first installer ended with $?"
    hold_file "$earlier\\varnex.exe"
    status=0
    wine "$setup" /S "${usual[@]}" || status=$?
    expect "the installer's exit code beside a program held in the earlier folder" $status 3
    release_file
    expect "the entry's folder after the move" "$(value "$(entry HKLM)" InstallLocation)" "$folder"
    cmp "$program" "$unix_folder/varnex.exe" || fail "the program is not in the new folder"
    [ -f "$unix_earlier/varnex.exe" ] || fail "the held file is not in the earlier folder"
    # Wine's start of Windows does what was left for it (PendingFileRenameOperations).
    wine wineboot --restart >/dev/null 2>&1
    [ ! -e "$drive/Earlier" ] || fail "the earlier folder outlived Windows' next start: " \
        "$(find "$drive/Earlier")"
    snapshot moved
    same_as installed moved "after a move beside a program held in the earlier folder"
    uninstalled_from "$folder" "after the move beside a held program"
    echo "== a file held after the check: passed"
fi

if wanted "over an older version"; then
    echo "== over an older version"
    sed -e 's/^!define VERSION .*/!define VERSION "0.9"/' \
        -e 's/^!define VERSION4 .*/!define VERSION4 "0.9.0.0"/' "$build/windows/varnex-setup.nsh" \
        >"$work/older.nsh"
    "$here/../../packaging/windows/make-setup.sh" makensis "$work/older.nsh" \
        "$build/windows/source-date-epoch" "$work/varnex-setup.exe" "$build/bench/bench_baseline.exe"
    wine "$work/varnex-setup.exe" /S || fail "the older installer ended with $?"
    expect "the older version's entry" "$(value "$(entry HKLM)" DisplayVersion)" 0.9
    wine "$setup" /S || fail "the installer over the older version ended with $?"
    snapshot upgraded
    same_as installed upgraded "installed over the older version"
    cmp "$program" "$unix_folder/varnex.exe" || fail "the older program is still in place"
    uninstall "$folder"
    snapshot uninstalled
    same_as before uninstalled "uninstalled after the upgrade"
    echo "== over an older version: passed"
fi
echo "All installer checks passed"
