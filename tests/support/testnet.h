// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The test network's addresses, as tests/netns/run.sh makes it: TEST-NET-1 (192.0.2.0/24), which
// no real network routes, so a test's datagram can reach nothing but the network's own peers.
// (The board's default address, 192.168.4.1, is the design's: the test network has a board there
// too.)
#pragma once

#include <QtGlobal>

namespace TestNet {
// This side, where the panel's port 7777 is.
constexpr const char *Panel = "192.0.2.1";
// The board.
constexpr const char *Board = "192.0.2.2";
// Another host on the board's network, whose datagrams the panel must ignore.
constexpr const char *Stranger = "192.0.2.3";
// An address on the board's network that no host has.
constexpr const char *Nobody = "192.0.2.7";

// The same as numbers (host byte order).
constexpr quint32 PanelIPv4 = 0xc0000201;
constexpr quint32 BoardIPv4 = 0xc0000202;
constexpr quint32 StrangerIPv4 = 0xc0000203;
constexpr quint32 NobodyIPv4 = 0xc0000207;
} // namespace TestNet
