#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The suite's strength as a figure: each mutant of tests/mutants/mutants.tsv (a one-line fault,
# once live or once missed, with the test that must catch it) put into a scratch copy of the
# committed tree, built, and its test run; the mutant is caught when the test fails. Prints each
# mutant's verdict and the score, and fails if any mutant lives, or cannot be put in.
#   tests/mutants/run.sh [REGEX]    only the mutants whose file or test matches REGEX
# Each line of the list: FILE <tab> TEXT BEFORE (once in the file) <tab> TEXT AFTER <tab> the
# ctest -R pattern of the test that must fail. Lines starting with # are comments.
set -euo pipefail
cd "$(dirname "$0")/../.."
only=${1:-}
list=tests/mutants/mutants.tsv
work=$(mktemp -d /var/tmp/varnex-mutants.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The working tree as it is (ignored files left out): a mutant of what is being changed is tested
# against the tests being changed.
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - | tar -x -C "$work"
build=$work/build
start=$SECONDS
cmake -S "$work" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_TESTS=ON \
    -DVARNEX_BENCH=OFF -DVARNEX_WINDOWS_BUILD= >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
echo "== the unmutated tree built: $((SECONDS - start)) s"

# replace FILE BEFORE AFTER: BEFORE, found exactly once in FILE, becomes AFTER.
replace() {
    BEFORE=$2 AFTER=$3 perl -0777 -i -pe '
        my $n = () = /\Q$ENV{BEFORE}\E/g;
        die "found $n times, not once\n" if $n != 1;
        s/\Q$ENV{BEFORE}\E/$ENV{AFTER}/;' "$1"
}

caught=0 lived=0 broken=0
lived_list=()
while IFS=$'\t' read -r -u 3 file before after tests; do
    case $file in '' | '#'*) continue ;; esac
    if [ -n "$only" ] && ! grep -qE -e "$only" <<<"$file $tests"; then continue; fi
    name="$file: $before → $after"
    start=$SECONDS
    cp "$work/$file" "$work/$file.orig"
    verdict=
    if ! replace "$work/$file" "$before" "$after" 2>"$work/why"; then
        verdict="cannot be put in: $(cat "$work/why")"
    elif ! cmake --build "$build" --parallel "$(nproc)" >"$work/build.log" 2>&1; then
        verdict="does not build"
    elif (cd "$build" && ctest --no-tests=error --timeout 900 -R "$tests" >"$work/test.log" 2>&1); then
        verdict=LIVES
    elif grep -q 'No tests were found' "$work/test.log"; then
        verdict="no test matches $tests"
    else
        verdict=caught
    fi
    mv "$work/$file.orig" "$work/$file"
    # Newer than what the mutant built, so that the next build remakes it.
    touch "$work/$file"
    case $verdict in
    caught) caught=$((caught + 1)) ;;
    LIVES) lived=$((lived + 1)); lived_list+=("$name ($tests)") ;;
    *) broken=$((broken + 1)); lived_list+=("$name: $verdict") ;;
    esac
    echo "$verdict by $tests ($((SECONDS - start)) s): $name"
done 3<"$list"

total=$((caught + lived + broken))
[ $total -gt 0 ] || { echo "no mutant matched ${only:-anything}" >&2; exit 2; }
echo "== mutants caught: $caught of $total ($((100 * caught / total)) %)"
if [ ${#lived_list[@]} -gt 0 ]; then
    printf '  not caught: %s\n' "${lived_list[@]}" >&2
    exit 1
fi
