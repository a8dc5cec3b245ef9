#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Makes varnex-setup.exe with makensis, the same bytes for the same commit: the files go in
# dated at the time in EPOCH_FILE (the commit's, source-date-epoch.cmake), since makensis keeps
# each file's time for the install. EXE is installed as varnex.exe, each FILE after it (the
# notices) beside it under its own name; files.nsh lists them all, in that order, for the
# installer and its uninstaller.
#   make-setup.sh MAKENSIS CONFIG EPOCH_FILE OUTPUT EXE [FILE...]
set -euo pipefail
makensis=$1 config=$2 epoch=$(cat "$3") output=$4 exe=$5
shift 5
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/varnex.exe"
names=(varnex.exe)
for file; do
    cp "$file" "$stage/"
    names+=("$(basename "$file")")
done
{
    echo "!macro VARNEX_FILES ACTION"
    for name in "${names[@]}"; do
        echo "    !insertmacro \${ACTION} \"$name\""
    done
    echo "!macroend"
} >"$stage/files.nsh"
for name in "${names[@]}"; do
    touch -d "@$epoch" "$stage/$name"
done
SOURCE_DATE_EPOCH=$epoch "$makensis" -V2 -WX -DCONFIG="$config" -DSTAGE="$stage" \
    -DOUTFILE="$output" "$(dirname "$0")/varnex-setup.nsi"
