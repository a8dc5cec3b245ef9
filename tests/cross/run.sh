#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Proves a Raspberry Pi's package (scripts/linux-cross.sh) as its owner meets it, on this amd64
# machine and without changing it:
#   tests/cross/run.sh ARCH PACKAGE [BUILD [CROSS_BUILD]]
# Makes a minimal Debian of this machine's release for the purpose (mmdebstrap), with ARCH added
# to its dpkg, and there installs the package with apt-get, which resolves its dependencies from
# the archive. The installed program then runs under qemu-user (its files looked for in that
# system first: QEMU_LD_PREFIX), on an X server of its own and in the test network. With BUILD,
# a native build folder with the tests, the end-to-end test drives it; without, its window must
# show. With CROSS_BUILD too (scripts/linux-cross.sh's build folder), the program's start-up is
# measured there against the bare window built the same way (bench/cross.sh; VARNEX_CROSS_RUNS
# pairs, 21 unless given). Needs root, as mmdebstrap does here; prints how long each step takes.
#
# A system of this machine's architecture with ARCH added, rather than one of ARCH alone: apt and
# dpkg run natively, and no qemu needs registering with the kernel (binfmt_misc, for every
# process on the machine) to run them. What runs emulated is the program and its libraries.
set -euo pipefail
arch=${1:-}
deb=${2:-}
build=${3:+$(realpath "$3")}
cross=${4:-}
case $arch in
arm64) cpu=aarch64 ;;
armhf) cpu=arm ;;
*) arch='' ;;
esac
if [ -z "$arch" ] || [ ! -f "$deb" ]; then
    echo "usage: $0 arm64|armhf PACKAGE [BUILD [CROSS_BUILD]]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "$arch package check skipped: needs root"
    exit 0
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(realpath "$deb")
"$here/scripts/deps.sh" emulation

step() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "== $arch: $what: $((SECONDS - start)) s"
}

work=$(mktemp -d /var/tmp/varnex-cross.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
# VARNEX_CROSS_RELEASE makes the other release instead (bookworm or trixie), for a package built
# there.
release=${VARNEX_CROSS_RELEASE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
# (Taken whole first: a failure inside <(...) would pass unseen, and mmdebstrap, given no
# sources, would quietly use a mirror of its own choosing.)
listed=$("$here/tests/support/release-sources.sh" "$release" "$work/sources")
mapfile -t sources <<<"$listed"
install="env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")"
step "minimal $release with $arch made, the package installed with apt-get" \
    mmdebstrap --quiet --variant=apt --architectures="$(dpkg --print-architecture),$arch" \
    --customize-hook="copy-in $deb /tmp" --customize-hook="chroot \"\$1\" $install </dev/null" \
    "$release" "$root" "${sources[@]}"
status=$(dpkg --root="$root" -s "varnex:$arch" | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || { echo "varnex:$arch: $status" >&2; exit 1; }
echo "installed: varnex:$arch with $(dpkg --root="$root" -l | grep -c ":$arch ") packages of $arch"
# The program's name lookups are to read the test network's hosts and resolver files, which qemu
# finds on this machine only where the made system has none of its own.
rm -f "$root/etc/hosts" "$root/etc/resolv.conf"

export QEMU_LD_PREFIX=$root
emulator=qemu-$cpu-static
if [ -z "$build" ]; then
    step "the installed program's window shown under $emulator" "$here/tests/netns/run.sh" \
        "$here/tests/e2e/run-e2e.sh" "$here/tests/e2e/window-shows.sh" \
        "$emulator" "$root/usr/bin/varnex"
    exit 0
fi
# Every case but those that preload a fault into the program: the fault library is this
# machine's, which the emulated program cannot load.
cases=(clickAndReply everyButton getTempByKeyboard heldKey scaled "portHeld:first start" failedPress
    closeWhileLookupWaits closeWhileLookupFails closeTwice heldCloseKey
    endWhileLookupsWait heldReturnOnFailingPress)
export VARNEX_BIN=$root/usr/bin/varnex VARNEX_LAUNCHER=$emulator
step "end-to-end test against the installed program under $emulator" "$here/tests/netns/run.sh" \
    "$here/tests/e2e/run-e2e.sh" "$build/tests/e2e/tst_e2e" "${cases[@]}"
if [ -n "$cross" ]; then
    step "start-up measured" "$here/bench/cross.sh" "$arch" "$emulator" "$root/usr/bin/varnex" \
        "$(realpath "$cross")" "$(realpath "$build")" "${VARNEX_CROSS_RUNS:-21}"
fi
