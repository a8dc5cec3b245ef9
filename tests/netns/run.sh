#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a command inside a network of its own, so that nothing a test sends can leave the machine
# and port 7777 is free whatever else runs here:
#   this side ("panel"): lo, and veth0 = 192.0.2.1/24
#   namespace "board":   lo, and veth1 = 192.0.2.2/24 (the board) + 192.0.2.3/24 (a stranger)
#                        + 192.168.4.1/32 (a board at the default address)
# The only routes lead to loopback, to 192.0.2.0/24 and to 192.168.4.1, all inside.
# Name lookups see the hosts file below, then the name server at 127.0.0.1, which is the one a
# test runs itself (tests/support/nameserver.*), if any; it gets 3 s to answer.
# BOARD_NETNS names the board's namespace file for tests that open sockets there.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

if [ "${VARNEX_IN_TEST_NET:-}" != 1 ]; then
    export VARNEX_IN_TEST_NET=1
    exec unshare --user --map-root-user --net --mount --propagation private "$0" "$@"
fi

mkdir -p /run/netns
mount -t tmpfs varnex-netns /run/netns

names=/run/netns
cat >"$names/hosts" <<'HOSTS'
127.0.0.1 localhost
::1 localhost ip6-localhost
192.0.2.2 board.test
192.0.2.2 two.test
192.0.2.3 two.test
0.0.0.0 null.test
2001:db8::1 v6only.test
HOSTS
printf 'nameserver 127.0.0.1\noptions timeout:3 attempts:1\n' >"$names/resolv.conf"
mount --bind "$names/hosts" /etc/hosts
mount --bind "$names/resolv.conf" /etc/resolv.conf
ip link set lo up
ip netns add board
ip link add veth0 type veth peer name veth1 netns board
ip addr add 192.0.2.1/24 dev veth0
ip link set veth0 up
# This side has no IPv6 but loopback, as many a home network has none: lookups here must not
# wait for IPv6 answers.
echo 1 >/proc/sys/net/ipv6/conf/veth0/disable_ipv6
ip -n board link set lo up
ip -n board addr add 192.0.2.2/24 dev veth1
ip -n board addr add 192.0.2.3/24 dev veth1
# A board at the default address, so the default field works here too.
ip -n board addr add 192.168.4.1/32 dev veth1
ip -n board link set veth1 up
ip route add 192.168.4.1/32 dev veth0
export BOARD_NETNS=/run/netns/board
exec "$@"
