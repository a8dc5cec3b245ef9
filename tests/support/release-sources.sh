#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Writes this machine's apt sources into DIR with each suite renamed from this machine's release
# to RELEASE (bookworm-security becomes trixie-security, say), for mmdebstrap to make a system of
# that release from the same mirrors; prints each file's path, one a line.
#   tests/support/release-sources.sh RELEASE DIR
# The mirror's Release files for forky (Debian 14, still testing) carry a Valid-Until already
# past, which apt refuses: its sources say not to check it, for that release alone. The option
# is the sources' own, so the system made keeps it for its apt too.
set -euo pipefail
release=${1:?usage: $0 RELEASE DIR}
dir=${2:?usage: $0 RELEASE DIR}
this=$(. /etc/os-release && echo "$VERSION_CODENAME")
stale=0
[ "$release" = forky ] && stale=1
mkdir -p "$dir"
n=0
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -s "$f" ]; then
        out=$dir/$n-$(basename "$f")
        sed "s/\b$this\b/$release/g" "$f" >"$out"
        if [ $stale = 1 ]; then
            if [[ $f = *.sources ]]; then
                # deb822: each stanza of the release gets the field.
                awk -v release="$release" '
                    BEGIN { RS = ""; ORS = "\n\n" }
                    {
                        if ($0 ~ ("(^|\n)Suites:[^\n]*[[:space:]]" release "([-[:space:]]|$)"))
                            $0 = $0 "\nCheck-Valid-Until: no"
                        print
                    }' "$out" >"$out.new"
            else
                # One-line sources: the option joins those in brackets, or opens them.
                sed -E -e "/^[[:space:]]*deb(-src)?[[:space:]].*[[:space:]]$release([-[:space:]]|\$)/{" \
                    -e 's/^([[:space:]]*deb(-src)?)[[:space:]]+\[/\1 [check-valid-until=no /' \
                    -e 't' \
                    -e 's/^([[:space:]]*deb(-src)?)[[:space:]]+/\1 [check-valid-until=no] /' \
                    -e '}' "$out" >"$out.new"
            fi
            mv "$out.new" "$out"
        fi
        echo "$out"
        n=$((n + 1))
    fi
done
