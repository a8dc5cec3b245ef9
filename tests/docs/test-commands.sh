#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks tests/docs/commands.sh over stand-in docs: a command block without a mark, a mark not
# understood, a command given inline only, one its "by" file does not run, an indented code
# block, a broken link or anchor and changelogs that disagree each fail the check, and the same
# docs mended pass it; a run stops at the first command that fails, a "last" block runs last.
# What the docs' commands need of scripts/deps.sh (file, for the README's package command after
# ./run.sh) no test here can see: only a fresh system lacks it, where commands.sh run fresh runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# A reader of the fresh system has sudo; here a stand-in does what it is given.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/sudo"
export PATH=$work/bin:$PATH

fresh_root() {
    rm -rf "$work/root"
    mkdir -p "$work/root/docs" "$work/root/packaging"
    printf '# Stand-in\n\n## Use\n\nText.\n' >"$work/root/README.md"
}
# expect pass|fail WHAT TEXT COMMAND...: the command's status as wanted, and TEXT in its output.
expect() {
    local want=$1 what=$2 text=$3 status=0
    shift 3
    "$@" >"$work/out" 2>&1 || status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; } ||
        ! grep -qF -- "$text" "$work/out"; then
        echo "FAIL ($what): want $want with \"$text\", the status was $status:" >&2
        cat "$work/out" >&2
        failures=$((failures + 1))
    fi
}
check() { "$here/commands.sh" --root "$work/root" check; }
run() { "$here/commands.sh" --root "$work/root" run "$@"; }

fresh_root
expect pass "nothing to mark" "every command marked" check

printf '\n```sh\necho hello\n```\n' >>"$work/root/README.md"
expect fail "a block without a mark" "README.md:7: a block of commands without a mark" check
fresh_root
printf '\n<!-- commands: fresh -->\n```sh\necho hello\n```\n' >>"$work/root/README.md"
expect pass "the block marked" "every command marked" check

fresh_root
printf '\n```\necho hello\n```\n' >>"$work/root/README.md"
expect fail "a block of no language without a mark" "README.md:7: a block of commands without a mark" check
fresh_root
printf '\n  <!-- commands: windows -->\n  ```bat\n  setup.exe /S\n  ```\n' >>"$work/root/README.md"
expect pass "a command prompt's block in a list, marked" "every command marked" check

fresh_root
printf '\n```cmake\nadd_test(NAME x COMMAND y)\n```\n' >>"$work/root/README.md"
expect pass "code that is no command" "every command marked" check

fresh_root
printf '.TH X 1\n.SH EXAMPLE\n.EX\nx \\-y\n.EE\n' >"$work/root/docs/x.1"
expect fail "a manual page's block without a mark" "docs/x.1:3: a block of commands without a mark" check
printf '.TH X 1\n.SH EXAMPLE\n.\\" commands: fresh\n.EX\nx \\-y\n.EE\n' >"$work/root/docs/x.1"
expect pass "a manual page's block marked" "every command marked" check

fresh_root
printf '\n<!-- commands: somewhere -->\n```sh\necho hello\n```\n' >>"$work/root/README.md"
expect fail "a place not known" "a mark not understood: somewhere" check
fresh_root
printf '\n<!-- commands: fresh, quickly -->\n```sh\necho hello\n```\n' >>"$work/root/README.md"
expect fail "an option not known" "a mark not understood: fresh, quickly" check
fresh_root
printf '\n<!-- commands: not run: -->\n```sh\necho hello\n```\n' >>"$work/root/README.md"
expect fail "not run, without a reason" "a mark not understood" check

fresh_root
printf 'Install it with `sudo apt-get install\nvarnex`, then run it.\n' >>"$work/root/README.md"
expect fail "a command inline only" "\`sudo apt-get install varnex\` is given inline only" check
printf '\n<!-- commands: fresh -->\n```sh\nsudo apt-get install varnex    # the package\n```\n' \
    >>"$work/root/README.md"
expect pass "the inline command given in a block" "every command marked" check
printf 'Or `VARNEX_QUICK=1 ./test.sh` alone.\n' >>"$work/root/README.md"
expect fail "an assignment and a command inline only" "\`VARNEX_QUICK=1 ./test.sh\` is given inline only" check

fresh_root
printf 'make it\n' >"$work/root/build.sh"
printf '\n<!-- commands: by build.sh -->\n```sh\nmake   it\nmake all\n```\n' >>"$work/root/README.md"
expect fail "a command its file does not run" "build.sh does not run \`make all\`" check
printf 'make it\nmake all\n' >"$work/root/build.sh"
expect pass "every command in its file" "every command marked" check
rm "$work/root/build.sh"
expect fail "no file to run it" "no build.sh to run it" check

fresh_root
printf '\nThen:\n\n    ./run.sh\n\nand more.\n' >>"$work/root/README.md"
expect fail "an indented code block" "README.md:9: an indented code block" check
fresh_root
printf '\n- A list item\n\n    continued, indented\n' >>"$work/root/README.md"
expect pass "a list's indented paragraph" "every command marked" check

fresh_root
printf 'See [the rest](docs/rest.md) and [use](#use).\n' >>"$work/root/README.md"
expect fail "a link to a file not there" "a link to docs/rest.md, which is not there" check
printf '# Rest\n\n## The installer, varnex-setup.exe\n' >"$work/root/docs/rest.md"
expect pass "the link mended" "every command marked" check
printf 'And [its section](docs/rest.md#the-installer-varnex-setupexe), [none](docs/rest.md#nowhere).\n' \
    >>"$work/root/README.md"
expect fail "an anchor not there" "a link to docs/rest.md#nowhere, whose heading is not there" check

fresh_root
printf 'varnex (1.0) unstable; urgency=medium\n\n  * First.\n\n -- A <a@example.org>  Wed, 22 Apr 2015 12:00:00 +0000\n' \
    >"$work/root/packaging/changelog"
printf '# Changes\n\n## 1.0 (2015-04-23)\n' >"$work/root/CHANGELOG.md"
expect fail "changelogs that disagree" "its releases (1.0 2015-04-23) are not packaging/changelog's (1.0 2015-04-22)" check
printf '# Changes\n\n## 1.0 (2015-04-22)\n' >"$work/root/CHANGELOG.md"
expect pass "changelogs that agree" "every command marked" check

# Running: line after line from the project's folder, the first failure ends the run.
fresh_root
printf '\n<!-- commands: fresh -->\n```sh\necho one >>log\nfalse\necho two >>log\n```\n' >>"$work/root/README.md"
printf '\n<!-- commands: fresh -->\n```sh\necho three >>log\n```\n' >>"$work/root/README.md"
expect fail "a command that fails" "README.md:8 failed" run fresh
[ "$(cat "$work/root/log")" = one ] || { echo "FAIL: ran on after a failure: $(cat "$work/root/log")" >&2; failures=$((failures + 1)); }

fresh_root
printf '\n<!-- commands: fresh -->\n```sh\nfalse && echo never\necho after >>log\n```\n' >>"$work/root/README.md"
expect fail "the first command of a && list failing" "line 1 of the block failed" run fresh
[ ! -e "$work/root/log" ] || { echo "FAIL: ran on after a failed && list" >&2; failures=$((failures + 1)); }

fresh_root
printf '\n<!-- commands: fresh, last -->\n```sh\necho last >>log\n```\n' >>"$work/root/README.md"
printf '\n<!-- commands: fresh -->\n```sh\nmkdir -p sub && cd sub\necho first >>../log\n```\n' >>"$work/root/README.md"
printf '\n<!-- commands: clone -->\n```sh\necho not this place >>log\n```\n' >>"$work/root/README.md"
expect pass "the places asked, the last block last" "every command of fresh passed" run fresh
[ "$(tr '\n' ' ' <"$work/root/log")" = "first last " ] ||
    { echo "FAIL: the order was: $(tr '\n' ' ' <"$work/root/log")" >&2; failures=$((failures + 1)); }

# A block in a network of its own (as root: unshare).
if [ "$(id -u)" -eq 0 ]; then
    fresh_root
    printf '\n<!-- commands: fresh, in a network of its own -->\n```sh\nreadlink /proc/self/ns/net >>log\n```\n' \
        >>"$work/root/README.md"
    expect pass "a network of its own" "every command of fresh passed" run fresh
    [ "$(cat "$work/root/log")" != "$(readlink /proc/self/ns/net)" ] ||
        { echo "FAIL: the block ran in this network" >&2; failures=$((failures + 1)); }
fi

if [ $failures -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "commands.sh: every case as it should be"
