#!/usr/bin/env bash
# Makes varnex-setup.exe with makensis, the same bytes for the same commit: the program goes in
# dated at the time in EPOCH_FILE (the commit's, source-date-epoch.cmake), since makensis keeps
# each file's time for the install.
#   make-setup.sh MAKENSIS CONFIG EXE EPOCH_FILE OUTPUT
set -euo pipefail
makensis=$1 config=$2 exe=$3 epoch=$(cat "$4") output=$5
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/varnex.exe"
touch -d "@$epoch" "$stage/varnex.exe"
SOURCE_DATE_EPOCH=$epoch "$makensis" -V2 -WX -DCONFIG="$config" -DSTAGE="$stage" \
    -DOUTFILE="$output" "$(dirname "$0")/varnex-setup.nsi"
