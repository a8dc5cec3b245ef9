// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"

#include <QtGlobal>

// The system's socket headers, for the socket code that is the same on every system.
#ifdef _WIN32
// winsock2.h first: it brings windows.h without the old winsock.h, and ws2tcpip.h builds on it.
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

// A socket address of IPv4 address and port, in the network's byte order.
inline sockaddr_in SocketAddress(IPv4 address, quint16 port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}
