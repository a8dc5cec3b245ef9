#!/usr/bin/env bash
# The installer made again from the same build is the same bytes, though made at another time
# (a clock years ahead), in another time zone, from a copy of the program with another file
# time, into another folder: what make-setup.sh gives makensis is all that decides them.
#   setup-reproducible.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$1
make_setup=$(dirname "$0")/../../packaging/windows/make-setup.sh
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
cp "$build/app/varnex.exe" "$again/varnex.exe"
touch -d '2001-02-03 04:05:06' "$again/varnex.exe"
# faketime also shifts the file times a program reads, unless told not to: the program's time
# is the one set here.
NO_FAKE_STAT=1 TZ=Pacific/Kiritimati faketime '2041-06-07 08:09:10' "$make_setup" makensis \
    "$build/windows/varnex-setup.nsh" "$again/varnex.exe" "$build/windows/source-date-epoch" \
    "$again/varnex-setup.exe"
cmp "$build/app/varnex-setup.exe" "$again/varnex-setup.exe"
echo "made again, the same $(stat -c %s "$again/varnex-setup.exe") bytes"
