#!/usr/bin/env bash
# Writes this machine's apt sources into DIR with each suite renamed from this machine's release
# to RELEASE (bookworm-security becomes trixie-security, say), for mmdebstrap to make a system of
# that release from the same mirrors; prints each file's path, one a line.
#   tests/support/release-sources.sh RELEASE DIR
set -euo pipefail
release=${1:?usage: $0 RELEASE DIR}
dir=${2:?usage: $0 RELEASE DIR}
this=$(. /etc/os-release && echo "$VERSION_CODENAME")
mkdir -p "$dir"
n=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -s "$f" ]; then
        out=$dir/$n-$(basename "$f")
        sed "s/\b$this\b/$release/g" "$f" >"$out"
        echo "$out"
        n=$((n + 1))
    fi
done
