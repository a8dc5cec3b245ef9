// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/udpsocket.h"

#include "board/systemsockets.h"

std::optional<IPv4> UdpSocket::LookUp(const QByteArray &asciiName)
{
    if (!SystemReady())
        return std::nullopt;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC; // asked for IPv4 only, the C library turns ::1 into 127.0.0.1
    hints.ai_socktype = SOCK_DGRAM;
    // Only the families this host has an address of: without IPv6 no IPv6 answer is waited for.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *answer = nullptr;
    if (::getaddrinfo(asciiName.constData(), nullptr, &hints, &answer) != 0)
        return std::nullopt;
    const std::optional<IPv4> first = FirstIPv4(answer);
    ::freeaddrinfo(answer);
    return first;
}

std::optional<IPv4> FirstIPv4(const addrinfo *answer)
{
    for (const addrinfo *entry = answer; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr)
            return ntohl(reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr);
    }
    return std::nullopt;
}
