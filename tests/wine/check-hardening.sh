#!/usr/bin/env bash
# Checks that a Windows program is hardened as cmake/windows-hardening.cmake builds it: its PE
# header asks for address space layout randomisation with high-entropy addresses and for data
# execution prevention, and it keeps the relocations that the randomisation needs; the stack
# protector and the fortified calls' checks are in it, their runtime linked in rather than
# loaded from a DLL of MinGW's.
#   tests/wine/check-hardening.sh PROGRAM.exe
set -euo pipefail
exe=${1:?usage: $0 PROGRAM.exe}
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
[ $status = 0 ] && echo "$exe: DllCharacteristics $value (HIGH_ENTROPY_VA, DYNAMIC_BASE," \
    "NX_COMPAT), relocations kept, stack protector and fortified calls linked in"
exit $status
