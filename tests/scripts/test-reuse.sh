#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks that `reuse lint` (scripts/hygiene.sh) holds every file to its licence and copyright: the
# tree as it is passes, and a copy of it in which one file has lost its SPDX lines fails, naming
# that file; so does a new file without them. One file of each kind of comment the tree uses.
set -euo pipefail
command -v reuse >/dev/null || { echo "SKIP: no reuse (scripts/deps.sh hygiene)"; exit 77; }
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A copy of the tree without what git leaves out (the build folders); outside a clone (a scratch
# copy of the tree, as tests/mutants/run.sh makes) without the folders .gitignore names.
copy() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source" && git ls-files -z --cached --others --exclude-standard |
            tar -c --null -T - | tar -x -C "$work/tree")
    else
        local excluded=()
        mapfile -t excluded < <(sed -n 's|^\([^#!][^/]*\)/$|--exclude=./\1|p' "$source/.gitignore")
        (cd "$source" && tar -c "${excluded[@]}" . | tar -x -C "$work/tree")
    fi
}
lint() { reuse --root "$work/tree" lint >"$work/lint.out" 2>&1; }
# Whether the last lint named FILE among those without licence or copyright.
named() { grep -qxF -e "* $1" -e "* $work/tree/$1" "$work/lint.out"; }

copy
lint || { cat "$work/lint.out" >&2; fail "the tree as it is does not pass"; }
for file in board/ipv4address.cpp scripts/windows.sh CMakeLists.txt \
    packaging/windows/varnex-setup.nsi docs/varnex.1 app/varnex.desktop; do
    copy
    grep -q 'SPDX-License-Identifier' "$work/tree/$file" || fail "$file has no header to take"
    sed -i '/SPDX-FileCopyrightText\|SPDX-License-Identifier/d' "$work/tree/$file"
    if lint; then
        fail "reuse lint passed with $file's header taken away"
    elif ! named "$file"; then
        fail "reuse lint failed, but not for $file: $(cat "$work/lint.out")"
    fi
done
copy
echo "int answer = 42;" >"$work/tree/board/unlabelled.cpp"
if lint; then
    fail "reuse lint passed with a new file without a header"
elif ! named board/unlabelled.cpp; then
    fail "reuse lint failed, but not for the new file: $(cat "$work/lint.out")"
fi
[ $failures -eq 0 ] && echo "PASS: reuse lint passes the tree and fails each file without its header"
[ $failures -eq 0 ]
