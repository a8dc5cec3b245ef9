#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks that the Windows program is hardened as cmake/windows-hardening.cmake builds it: its PE
# header asks for address space layout randomisation with high-entropy addresses and for data
# execution prevention, and it keeps the relocations that the randomisation needs; the stack
# protector's and the fortified calls' runtime is linked in rather than loaded from a DLL of
# MinGW's. That runtime comes with the static Qt whatever the program's own flags, so the
# program's own code is read too, from the build folder: each of its objects was compiled with
# the stack protector and fortified calls (as the compiler reads the commands Ninja runs), and
# the protector is in them (the objects of each of its libraries, and the receiving socket's with
# its buffer, call the check's failure handler).
#   tests/wine/check-hardening.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 WINDOWS_BUILD_DIR}
exe=$build/app/varnex.exe
objdump=x86_64-w64-mingw32-objdump
status=0
fail() {
    echo "$exe: $*" >&2
    status=1
}

headers=$($objdump -p "$exe")
value=$(sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]\{1,8\}\)$/\1/p' <<<"$headers")
[ -n "$value" ] || { echo "$exe: no DllCharacteristics in its PE header" >&2; exit 1; }
# IMAGE_DLLCHARACTERISTICS_*, as winnt.h numbers them.
for flag in HIGH_ENTROPY_VA:0x20 DYNAMIC_BASE:0x40 NX_COMPAT:0x100; do
    (((16#$value & ${flag#*:}) != 0)) || fail "DllCharacteristics $value lacks ${flag%:*}"
done
$objdump -h "$exe" | grep -q '[[:space:]]\.reloc[[:space:]]' || fail "no .reloc section"
# The messages of the stack protector's and the fortified calls' failure handlers.
for message in '*** stack smashing detected ***' '*** buffer overflow detected ***'; do
    grep -q -a -F "$message" "$exe" || fail "no \"$message\": not built with its check"
done
if dlls=$(sed -n 's/^[[:space:]]*DLL Name: \(lib.*\)$/\1/Ip' <<<"$headers") && [ -n "$dlls" ]; then
    fail "loads MinGW's runtime: $dlls"
fi

# The program's own code: every object linked into the .exe, as compiled. Each compile command
# as Ninja runs it is given to the compiler once more, to preprocess only and print its macros:
# the compiler's own reading of the whole line, in which a later -fno-stack-protector or
# -U_FORTIFY_SOURCE undoes an earlier flag, and without optimisation MinGW's headers fortify
# nothing. (Our code calls none of the fortified functions: their names in its objects would
# prove nothing either way.) As "OBJECT<tab>COMMAND", the dependency file's options left out.
all=$(cd "$build" && ninja -t commands app/varnex.exe)
commands=$(sed -n 's/^\(.*\) -MD -MT [^ ]* -MF [^ ]*\(.*\) -o \([^ ]*\.obj\) -c \(.*\)$/'\
'\3\t\1\2 -E -dM -o - \4/p' <<<"$all")
[ "$(grep -c ' -o [^ ]*\.obj -c ' <<<"$all")" = "$(grep -c . <<<"$commands")" ] ||
    fail "a compile command of the .exe's not understood here"
[ -n "$commands" ] || fail "no compile command of the program's own in $build"
macro() { sed -n "s/^#define $1 \(.*\)$/\1/p" <<<"$macros"; }
objects=0
while IFS=$'\t' read -r object command; do
    objects=$((objects + 1))
    macros=$(cd "$build" && sh -c "$command") || { fail "$object: its command fails"; continue; }
    # __SSP_STRONG__ for -fstack-protector-strong, __SSP_ALL__ for -all; the plain one
    # protects only functions with character arrays.
    [ -n "$(macro __SSP_STRONG__)$(macro __SSP_ALL__)" ] ||
        fail "$object compiled without -fstack-protector-strong"
    # As MinGW's _mingw_mac.h reckons its fortify level; and that level, where it was included.
    fortify=$(macro _FORTIFY_SOURCE) level=$(macro __MINGW_FORTIFY_LEVEL)
    if ! [[ $fortify =~ ^[0-9]+$ ]] || ((fortify < 2)) || [ -z "$(macro __OPTIMIZE__)" ] ||
        [ "${level:-2}" != 2 ]; then
        fail "$object compiled without fortified calls (_FORTIFY_SOURCE=2, optimised)"
    fi
done <<<"$commands"
protected() { x86_64-w64-mingw32-nm -u "$build/$1" | grep -q '__stack_chk_fail'; }
for library in board window accessibility app; do
    found=
    for object in "$build/$library"/CMakeFiles/varnex*.dir/*.obj; do
        if protected "${object#"$build/"}"; then found=1; fi
    done
    [ -n "$found" ] || fail "no object of $library/ has the stack protector's check"
done
protected board/CMakeFiles/varnex_board.dir/udpsocket_win.cpp.obj ||
    fail "the receiving socket's code has no stack protector's check"

[ $status = 0 ] && echo "$exe: DllCharacteristics $value (HIGH_ENTROPY_VA, DYNAMIC_BASE," \
    "NX_COMPAT), relocations kept, stack protector and fortified calls linked in; $objects" \
    "objects of its own compiled with both, the protector's checks in each library's"
exit $status
