#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# The commands the docs give a reader to type (README.md, HACKING.md, docs/*.md and the manual
# page), each code block marked with where it runs, run as written.
#   tests/docs/commands.sh check          every command block marked, and what the marks say holds;
#                                         the docs' links and anchors, the changelogs agreeing
#   tests/docs/commands.sh list [PLACE]   the marked commands, where they run
#   tests/docs/commands.sh run PLACE...   runs the commands of those places, as written, in the
#                                         order of the docs; fails at the first that fails
# --root DIR: the docs of another tree (its own tests), whose commands run there.
#
# A block of commands is a fenced code block of shell or of Windows' command prompt (```sh,
# ```bat, or none given; ```cmake and other code is no command), or the manual page's .EX or .nf
# block, right after a mark:
#   <!-- commands: PLACE[, OPTION]... -->      (markdown)
#   .\" commands: PLACE[, OPTION]...           (the manual page)
# PLACE, where its commands run:
#   fresh        a fresh Debian 12, 13 or 14 after ./run.sh, in the project's clone, as a user who may
#                use sudo (tests/fresh/run.sh's system, with sudo installed);
#   desktop      there too, each command one that starts the panel: until its window shows on an
#                X server (Xvfb), in the test network, then ended;
#   clone        a fresh clone of the commit on this machine, a Debian 12 or 13 with the test
#                command's packages (the builds: cross, Windows, presets), or the checkout that
#                VARNEX_DOCS_CLONE names (the test command's own, over what its stages built);
#   windows      a Windows command prompt in the folder of varnex-setup.exe: each line as a batch
#                file in Wine's cmd, in a Wine of its own, in the clone's build-windows/app;
#   pi           a Raspberry Pi's Debian, in the folder the packages were copied to: a minimal
#                Debian of this machine's release with arm64 and armhf added and sudo, holding the
#                clone's build-arm64 and build-armhf packages;
#   by FILE      run by FILE as written (the test command's own scripts): each line must be in
#                FILE, which the check reads;
#   not run: WHY not run, for the reason given (an hour of fuzzing, the whole test command in
#                a fresh system): listed and checked, never run.
# OPTION: "given PACKAGE..." what a Debian desktop has that a minimal system lacks, installed
# first; "in a network of its own", the block runs in a network namespace with nothing but
# loopback (as root: sudo works there, and a firewall command changes nothing of this machine's);
# "last", after every other command run.
# The clone is made in /var/tmp and removed at the end; VARNEX_DOCS_CLONE names a folder to make
# it in (or to use, if it holds one already), which is kept, as is the one made with
# VARNEX_DOCS_KEEP=1.
# Each block runs as a reader types it into one terminal opened in the project's folder: line
# after line, a line failing ends the run. Every command written inline, `sudo ...`, `./...` or
# `NAME=value command`, must be one that a marked block gives.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
root=$project
if [ "${1:-}" = --root ]; then
    root=$(cd "$2" && pwd)
    shift 2
fi
sep=$'\036'

docs() {
    local f
    for f in "$root/README.md" "$root/HACKING.md" "$root"/docs/*.md "$root"/docs/*.[1-9]; do
        [ -f "$f" ] && echo "${f#"$root"/}"
    done
    return 0
}

# One record a line, tab-separated: block FILE LINE MARK COMMANDS (lines joined by \036, MARK
# "-" for none), inline FILE LINE - COMMAND, indented FILE LINE - TEXT.
extract() {
    local f
    while read -r f; do
        case $f in
        *.md) awk -v file="$f" -v sep="$sep" -f "$here/markdown.awk" "$root/$f" ;;
        *) awk -v file="$f" -v sep="$sep" -f "$here/roff.awk" "$root/$f" ;;
        esac
    done < <(docs)
}

# Whitespace collapsed, ends trimmed.
squeeze() { tr -s ' \t\n' '   ' | sed 's/^ //; s/ $//'; }

errors=0
problem() {
    echo "$*" >&2
    errors=$((errors + 1))
}

# PLACE and OPTIONS of a mark, or a problem.
parse_mark() {
    local mark=$1 item
    place='' given='' isolated=0 last=0 byfile=''
    IFS=',' read -r -a items <<<"$mark"
    place=$(echo "${items[0]}" | squeeze)
    [[ $place == "not run: "?* ]] && place="not run: ${mark#*: }"
    case $place in
    fresh | desktop | clone | windows | pi) ;;
    by\ *) byfile=${place#by }; place=by ;;
    "not run: "?*) place=none; items=("${items[0]}") ;;
    *) return 1 ;;
    esac
    for item in "${items[@]:1}"; do
        item=$(echo "$item" | squeeze)
        case $item in
        given\ *) given="$given ${item#given }" ;;
        "in a network of its own") isolated=1 ;;
        last) last=1 ;;
        *) return 1 ;;
        esac
    done
}

check() {
    local kind file line mark commands records cmd given_in known
    records=$(extract)
    # Each line of a marked block, without its comment, and each command of it joined by &&.
    known=$(awk -F'\t' '$1 == "block" && $4 != "-" { print $5 }' <<<"$records" | tr "$sep" '\n' |
        sed 's/[[:space:]]\{1,\}#.*$//' | awk '{ print; n = split($0, part, / && /)
            for (i = 1; n > 1 && i <= n; i++) print part[i] }' | squeeze_lines)
    while IFS=$'\t' read -r kind file line mark commands; do
        [ -n "$kind" ] || continue
        case $kind in
        indented)
            problem "$file:$line: an indented code block: give commands in a marked fenced block" ;;
        inline)
            grep -qxF -- "$(echo "$commands" | squeeze)" <<<"$known" ||
                problem "$file:$line: \`$commands\` is given inline only: give it in a marked block too" ;;
        block)
            if [ "$mark" = - ]; then
                problem "$file:$line: a block of commands without a mark saying where it runs"
                continue
            fi
            if ! parse_mark "$mark"; then
                problem "$file:$line: a mark not understood: $mark"
                continue
            fi
            if [ "$place" = by ]; then
                if [ ! -f "$root/$byfile" ]; then
                    problem "$file:$line: no $byfile to run it"
                    continue
                fi
                given_in=$(squeeze <"$root/$byfile")
                while read -r cmd; do
                    cmd=$(echo "$cmd" | sed 's/[[:space:]]\{1,\}#.*$//' | squeeze)
                    [ -n "$cmd" ] || continue
                    [[ $given_in == *"$cmd"* ]] || problem "$file:$line: $byfile does not run \`$cmd\`"
                done < <(tr "$sep" '\n' <<<"$commands")
            fi
            ;;
        esac
    done <<<"$records"
    check_links
    check_changelog
    if [ $errors -gt 0 ]; then
        echo "docs: $errors problems" >&2
        return 1
    fi
    echo "docs: every command marked, links and changelogs agree"
}
squeeze_lines() { sed 's/[[:space:]]\+/ /g; s/^ //; s/ $//' | grep -v '^$' || true; }

# Relative links to files that exist, and anchors to headings of the file linked (as GitHub makes
# them: lower case, punctuation dropped, blanks as hyphens).
check_links() {
    local f target path anchor dir
    while read -r f; do
        [[ $f == *.md ]] || continue
        dir=$(dirname "$f")
        while IFS=$'\t' read -r line target; do
            case $target in
            *://* | mailto:*) continue ;;
            esac
            path=${target%%#*}
            anchor=''
            [[ $target == *#* ]] && anchor=${target#*#}
            if [ -n "$path" ]; then
                path=$dir/$path
                if [ ! -e "$root/$path" ]; then
                    problem "$f:$line: a link to $target, which is not there"
                    continue
                fi
            else
                path=$f
            fi
            if [ -n "$anchor" ] && ! anchors "$root/$path" | grep -qxF -- "$anchor"; then
                problem "$f:$line: a link to $target, whose heading is not there"
            fi
        done < <(awk -f "$here/links.awk" "$root/$f")
    done < <(docs)
}
anchors() {
    awk '/^[[:space:]]*```/ { fence = !fence } !fence && /^#+ / {
        sub(/^#+ +/, ""); $0 = tolower($0); gsub(/[^a-z0-9 _-]/, ""); gsub(/ /, "-"); print }' "$1"
}

# CHANGELOG.md's releases, "## VERSION (YYYY-MM-DD)", are the Debian changelog's, in its order.
check_changelog() {
    local ours theirs
    [ -f "$root/CHANGELOG.md" ] && [ -f "$root/packaging/changelog" ] || return 0
    ours=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$root/CHANGELOG.md")
    theirs=$(awk '/^[a-z0-9.+-]+ \(/ { v = $2; gsub(/[()]/, "", v) }
        /^ -- / { sub(/.*>  /, ""); cmd = "date -u -d \"" $0 "\" +%F"; cmd | getline d; close(cmd)
                  print v, d }' "$root/packaging/changelog")
    [ "$ours" = "$theirs" ] ||
        problem "CHANGELOG.md: its releases ($(echo $ours)) are not packaging/changelog's ($(echo $theirs))"
}

list() {
    local kind file line mark commands
    while IFS=$'\t' read -r kind file line mark commands; do
        [ "$kind" = block ] && [ "$mark" != - ] || continue
        parse_mark "$mark" || continue
        [ -z "${1:-}" ] || [ "$place" = "$1" ] || continue
        printf '%s:%s (%s)\n' "$file" "$line" "$mark"
        tr "$sep" '\n' <<<"$commands" | sed 's/^/    /'
    done < <(extract)
}

# --- Running ---

say() { echo "== docs: $*"; }
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
install_given() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "given what a desktop has: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" </dev/null >/dev/null
}

# A block as one script: line after line in one shell, from where it starts; the first line that
# fails ends it with its status. (A line ending in a backslash goes on in the next.)
block_script() {
    local commands=$1 cmd n=0
    while IFS= read -r cmd; do
        [ -n "$cmd" ] || continue
        n=$((n + 1))
        printf '%s\n' "$cmd"
        printf 's=$?; if [ $s -ne 0 ]; then echo "docs: line %d of the block failed ($s)" >&2; exit $s; fi\n' $n
    done < <(tr "$sep" '\n' <<<"$commands" | sed 's/[[:space:]]*$//' | awk '
        /\\$/ { sub(/\\$/, ""); held = held $0; next } { print held $0; held = "" }')
}
# Runs a block in DIR (with ISOLATED 1, in a network of its own). The reader answers apt's
# questions with Enter, its default.
run_in() {
    local dir=$1 commands=$2 isolated=$3 script s=0
    script=$(mktemp)
    block_script "$commands" >"$script"
    local wrap=()
    [ "$isolated" = 1 ] && wrap=(unshare --net)
    (cd "$dir" && "${wrap[@]}" bash "$script" < <(yes '')) || s=$?
    rm -f "$script"
    return $s
}

clone=''
made_clone=0
need_clone() {
    [ -n "$clone" ] && return 0
    if [ -n "${VARNEX_DOCS_CLONE:-}" ]; then
        clone=$VARNEX_DOCS_CLONE
        [ -d "$clone/.git" ] || git clone --quiet "$root" "$clone"
        return 0
    fi
    clone=$(mktemp -d /var/tmp/varnex-docs.XXXXXX)/varnex
    git clone --quiet "$root" "$clone"
    made_clone=1
}

# Each line of a Windows block as a batch file of its own, run by Wine's cmd in DIR.
windows_inside() {
    local dir=$1 commands=$2 cmd n=0 s
    cd "$dir"
    while IFS= read -r cmd; do
        [ -n "$cmd" ] || continue
        n=$((n + 1))
        printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$cmd" >"docs-line-$n.bat"
        s=0
        # (A batch file waits for each program it starts, the installer too.)
        wine cmd /c "docs-line-$n.bat" </dev/null || s=$?
        rm -f "docs-line-$n.bat"
        if [ $s -ne 0 ]; then
            echo "failed ($s): $cmd" >&2
            return $s
        fi
        say "  $cmd: done"
    done < <(tr "$sep" '\n' <<<"$commands")
}

pi_root=''
need_pi() {
    [ -n "$pi_root" ] && return 0
    local work listed sources arch deb
    work=$(mktemp -d /var/tmp/varnex-docs-pi.XXXXXX)
    pi_root=$work/root
    listed=$("$project/tests/support/release-sources.sh" \
        "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$work/sources")
    mapfile -t sources <<<"$listed"
    say "a Raspberry Pi's Debian stand-in made (amd64 with arm64 and armhf, sudo)"
    # With its package lists, as a system in use has them.
    mmdebstrap --quiet --variant=apt --architectures="$(dpkg --print-architecture),arm64,armhf" \
        --include=sudo --skip=cleanup/apt/lists "$(. /etc/os-release && echo "$VERSION_CODENAME")" \
        "$pi_root" "${sources[@]}"
    [ -s "$pi_root/etc/resolv.conf" ] || cp -L /etc/resolv.conf "$pi_root/etc/resolv.conf"
    for arch in arm64 armhf; do
        deb=$(ls "$clone/build-$arch"/varnex_*_"$arch".deb)
        cp "$deb" "$pi_root/root/"
    done
}
in_pi() {
    bwrap --bind "$pi_root" / --proc /proc --dev /dev --tmpfs /tmp --ro-bind /sys /sys \
        --unshare-pid --die-with-parent --clearenv \
        --setenv PATH /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        --setenv HOME /root --chdir /root "$@"
}

run_block() {
    local file=$1 line=$2 mark=$3 commands=$4 start=$SECONDS cmd s=0
    parse_mark "$mark"
    say "$file:$line ($mark)"
    tr "$sep" '\n' <<<"$commands" | sed 's/^/    /'
    case $place in
    fresh)
        if [ "$(id -u)" -eq 0 ] && ! command -v sudo >/dev/null; then
            echo "a fresh system's reader has sudo: install it first" >&2
            return 1
        fi
        # shellcheck disable=SC2086
        install_given $given || return 1
        run_in "$root" "$commands" "$isolated" || s=$?
        ;;
    desktop)
        while IFS= read -r cmd; do
            [ -n "$cmd" ] || continue
            "$project/tests/netns/run.sh" "$project/tests/e2e/run-e2e.sh" \
                "$project/tests/e2e/window-shows.sh" bash -c "$cmd" || { s=$?; break; }
        done < <(tr "$sep" '\n' <<<"$commands")
        ;;
    clone)
        need_clone || return 1
        run_in "$clone" "$commands" "$isolated" || s=$?
        ;;
    windows)
        need_clone || return 1
        if [ ! -f "$clone/build-windows/app/varnex-setup.exe" ]; then
            echo "no varnex-setup.exe in $clone/build-windows/app: run the clone's commands first" >&2
            return 1
        fi
        "$project/tests/netns/run.sh" "$project/tests/e2e/run-e2e.sh" \
            "$project/tests/wine/run-wine.sh" "$here/commands.sh" --windows-inside \
            "$clone/build-windows/app" "$commands" || s=$?
        ;;
    pi)
        need_clone || return 1
        need_pi || return 1
        if [ -n "$given" ]; then
            # shellcheck disable=SC2086
            in_pi apt-get install -y -qq --no-install-recommends $given </dev/null || return 1
        fi
        in_pi bash -c "$(block_script "$commands")" < <(yes '') || s=$?
        ;;
    by) say "run by $byfile" ;;
    none) say "not run here" ;;
    esac
    if [ $s -ne 0 ]; then
        echo "docs: $file:$line failed ($s)" >&2
        return $s
    fi
    say "$file:$line: passed ($((SECONDS - start)) s)"
}

run() {
    local want=" $* " kind file line mark commands record p
    local records=() deferred=()
    while IFS=$'\t' read -r kind file line mark commands; do
        [ "$kind" = block ] && [ "$mark" != - ] || continue
        parse_mark "$mark" || { echo "$file:$line: a mark not understood: $mark" >&2; return 1; }
        [[ $want == *" $place "* ]] || continue
        records+=("$file"$'\t'"$line"$'\t'"$mark"$'\t'"$commands")
    done < <(extract)
    # The places in the order asked, each in the docs' order; "last" ones at the end.
    for p in "$@"; do
        for record in "${records[@]}"; do
            IFS=$'\t' read -r file line mark commands <<<"$record"
            parse_mark "$mark"
            [ "$place" = "$p" ] || continue
            if [ $last = 1 ]; then
                deferred+=("$record")
                continue
            fi
            run_block "$file" "$line" "$mark" "$commands" || return 1
        done
    done
    for record in "${deferred[@]}"; do
        IFS=$'\t' read -r file line mark commands <<<"$record"
        run_block "$file" "$line" "$mark" "$commands" || return 1
    done
    say "every command of ${*} passed"
}

cleanup() {
    if [ -n "$pi_root" ]; then rm -rf --one-file-system "$(dirname "$pi_root")"; fi
    if [ $made_clone = 1 ] && [ -z "${VARNEX_DOCS_KEEP:-}" ]; then
        rm -rf --one-file-system "$(dirname "$clone")"
    fi
}

case ${1:-} in
check) check ;;
list) shift; list "${1:-}" ;;
run)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 run PLACE..." >&2; exit 2; }
    trap cleanup EXIT
    run "$@"
    ;;
--windows-inside) windows_inside "$2" "$3" ;;
*) echo "usage: $0 [--root DIR] check | list [PLACE] | run PLACE..." >&2; exit 2 ;;
esac
