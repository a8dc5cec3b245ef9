#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Proves the two commands, and what the docs give a desktop's user to type, on a fresh Debian:
# tests/fresh/run.sh bookworm (Debian 12), trixie (Debian 13) or forky (Debian 14, still testing). Makes a minimal system of that release
# (the essential packages and apt) from this machine's apt sources with the release named instead
# of this machine's own (tests/support/release-sources.sh, which also has apt not check forky's
# Valid-Until, already past on the mirror, there and in the system made), puts a clone of the
# project (its committed HEAD) into it, and in a container there runs ./run.sh until the panel's
# window shows on an X server, then the test command's first stage, and last the docs' commands
# of the places fresh and desktop (tests/docs/commands.sh), with sudo installed. In a release
# other than this machine's it runs the stages whose tools differ between releases too: the
# Debian package (built, checked by that release's lintian and hardening-check, installed, run,
# built once more to the same bytes) and code hygiene. Prints how long each step takes.
#
# The Debian 13 system also proves what a Windows screen reader meets (Wine 10, which can read a
# Qt window through UI Automation, is Debian 13's): with VARNEX_FRESH_KEEP=DIR the system is kept
# in DIR, Wine installed in it, and later
#   tests/fresh/run.sh --uia DIR WINDOWS_BUILD
# runs tests/uia there against that Windows build (scripts/windows.sh's build folder).
#
# The container is bubblewrap run as root, not a chroot: the tests make user and network
# namespaces, which the kernel refuses inside a chroot. It shares this machine's network (apt
# needs it) and gets its own pid namespace, /proc, /dev and /tmp; /sys is this machine's, read
# only, so that "ip netns" can mount a sysfs of its own there. The panel itself is started in the
# test network (see panel below). Packages are downloaded afresh: this machine's apt cache would
# save some 25 s of downloads, but the container would write into it, and the timings would hide
# the downloads.
set -euo pipefail

step() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "== fresh: $what: $((SECONDS - start)) s"
}

# In the container: ./run.sh until the panel's window shows (on the X server run-e2e.sh starts).
# It runs twice. First with no display, on the real network, as a newcomer's first run: it
# installs and builds, then says it needs a desktop. Then with the display, inside the test
# network like every test that binds port 7777 (which may be taken here): with everything in
# place it only starts the panel.
panel() {
    local start=$SECONDS log
    log=$(mktemp)
    if env -u DISPLAY -u WAYLAND_DISPLAY ./run.sh </dev/null 2>"$log"; then
        echo "./run.sh started without a display" >&2
        exit 1
    fi
    if ! grep -q "No desktop display found" "$log"; then
        cat "$log" >&2
        echo "./run.sh failed before it looked for a display" >&2
        exit 1
    fi
    echo "== fresh: ./run.sh installed and built the panel: $((SECONDS - start)) s"
    start=$SECONDS
    tests/netns/run.sh tests/e2e/window-shows.sh ./run.sh
    echo "== fresh: ./run.sh again, until the panel's window showed: $((SECONDS - start)) s"
}

# bubblewrap covers /proc/irq and /proc/bus read-only. The kernel lets a user namespace mount a
# /proc of its own (the screen reader's test and every test under Wine do, for their own process
# namespaces) only where a whole /proc is to be seen, so the covers go.
uncover_proc() {
    umount /proc/irq /proc/bus
}

inside() {
    export DEBIAN_FRONTEND=noninteractive
    # An X server and a window finder stand in for the user's desktop, and the test network that
    # the panel is started in needs mount and ip; nothing the panel itself needs.
    step "desktop stand-in (Xvfb, xdotool) and test network tools installed" \
        sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends xvfb xdotool mount iproute2 </dev/null'
    uncover_proc
    tests/e2e/run-e2e.sh tests/fresh/run.sh --panel
    if [ "${VARNEX_FRESH_WHOLE:-}" = 1 ]; then
        step "./test.sh" ./test.sh </dev/null
    else
        step "VARNEX_QUICK=1 ./test.sh" env VARNEX_QUICK=1 ./test.sh </dev/null
        if [ "${VARNEX_FRESH_ALL:-}" = 1 ]; then
            step "package stage" sh -c 'scripts/deps.sh package && tests/package/test-package.sh build'
            step "package built once more" tests/package/reproducible.sh deb build/varnex_*.deb
            step "hygiene stage" sh -c 'scripts/deps.sh hygiene && scripts/hygiene.sh'
        fi
    fi
    # What the docs give a desktop's user to type, after all that: as one who may sudo.
    step "sudo installed" sh -c 'apt-get install -y -qq --no-install-recommends sudo </dev/null'
    step "the docs' commands for a desktop" tests/docs/commands.sh run fresh desktop
    if [ "${VARNEX_FRESH_KEPT:-}" = 1 ]; then
        step "Wine installed for the UI Automation check" scripts/deps.sh uia
    fi
}

# In the kept system: the UI Automation check against the Windows build at /mnt/windows-build.
uia_inside() {
    # (Debian 14 "forky" has no Wine at the moment; only the kept Debian 13 comes here in the
    # test command.)
    if ! command -v wine >/dev/null; then
        echo "not run: the UI Automation check needs Wine, and" \
            "$(. /etc/os-release && echo "$PRETTY_NAME") has none"
        exit 77
    fi
    uncover_proc
    step "UI Automation check built" scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=OFF \
        -DVARNEX_WINDOWS_BUILD=/mnt/windows-build
    step "UI Automation check under $(wine --version)" \
        sh -c 'cd build && ctest --output-on-failure --no-tests=error --timeout 900 -L uia'
}

# The container: bubblewrap over the system in $1, the rest of the arguments run in it.
container() {
    local root=$1
    shift
    bwrap --bind "$root" / --proc /proc --dev /dev --perms 1777 --tmpfs /tmp --ro-bind /sys /sys \
        --unshare-pid --unshare-ipc --die-with-parent --clearenv \
        --setenv PATH /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        --setenv HOME /root "$@"
}

case ${1:-} in
--panel) panel; exit 0 ;;
--inside) inside; exit 0 ;;
--uia-inside) uia_inside; exit 0 ;;
--uia)
    [ $# -eq 3 ] || { echo "usage: $0 --uia KEPT_SYSTEM WINDOWS_BUILD" >&2; exit 2; }
    windows=$(cd "$3" && pwd)
    setenv=()
    if [ -n "${CI:-}" ]; then setenv+=(--setenv CI "$CI"); fi
    container "$2" --ro-bind "$windows" /mnt/windows-build "${setenv[@]}" --chdir /root/varnex \
        tests/fresh/run.sh --uia-inside
    exit 0
    ;;
bookworm | trixie | forky) release=$1 ;;
*) echo "usage: $0 bookworm|trixie|forky [--whole] | --uia KEPT_SYSTEM WINDOWS_BUILD" >&2; exit 2 ;;
esac
# --whole: the whole test command there instead of its first stage (and the package and hygiene
# stages), as a new user would run it; its own fresh-system stage makes two more systems inside.
whole=0
[ "${2:-}" = --whole ] && whole=1

if [ "$(id -u)" -ne 0 ]; then
    echo "not run: a fresh system needs root"
    exit 77
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /var/tmp/varnex-fresh.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
kept=0
if [ -n "${VARNEX_FRESH_KEEP:-}" ]; then
    rm -rf --one-file-system "$VARNEX_FRESH_KEEP"
    root=$VARNEX_FRESH_KEEP
    kept=1
fi

# This machine's apt sources, each suite renamed from this machine's release to the one made.
this=$(. /etc/os-release && echo "$VERSION_CODENAME")
# (Taken whole first: a failure inside <(...) would pass unseen, and mmdebstrap, given no
# sources, would quietly use a mirror of its own choosing.)
listed=$("$here/tests/support/release-sources.sh" "$release" "$work/sources")
mapfile -t sources <<<"$listed"
step "minimal $release made" mmdebstrap --quiet --variant=apt "$release" "$root" "${sources[@]}"
# What every installed Debian has and a bootstrapped one lacks.
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
[ -s "$root/etc/resolv.conf" ] || cp -L /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet "$here" "$root/root/varnex"

# The flood test sends 200,000 datagrams here rather than a million, as in the sanitizer build:
# the million run in the test command's own first stage, and what the fresh system proves is the
# release under the program. (On our busy 2-core machine a million took 16 minutes.) The whole
# test command runs as a new user's would, with the million, and so does the first stage when
# it is the test command's own (VARNEX_FRESH_SUITE=full: test.sh runs its suite here, in the
# release it runs on, instead of on its machine).
setenv=()
if [ $whole = 0 ] && [ "${VARNEX_FRESH_SUITE:-}" != full ]; then
    setenv+=(--setenv VARNEX_FLOOD_DATAGRAMS 200000)
fi
if [ -n "${CI:-}" ]; then setenv+=(--setenv CI "$CI"); fi
if [ "$release" != "$this" ]; then setenv+=(--setenv VARNEX_FRESH_ALL 1); fi
setenv+=(--setenv VARNEX_FRESH_WHOLE $whole --setenv VARNEX_FRESH_KEPT $kept)
container "$root" "${setenv[@]}" --chdir /root/varnex tests/fresh/run.sh --inside
echo "== fresh: all steps passed on $release"
