// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// An address text of any content into how the endpoint reaches it, and a lookup's answer into
// the address used.
#include "board/destination.h"
#include "board/hostlookup.h"
#include "board/udpsocket.h"
#include "check.h"

#include <QUrl>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    // The first byte picks how the rest becomes text: as typed (UTF-8) or one byte a character.
    if (size == 0)
        return 0;
    const QByteArray rest(bytes + 1, int(size - 1));
    const QString text = (data[0] & 1) ? QString::fromLatin1(rest) : QString::fromUtf8(rest);

    const Destination destination = DestinationOf(text);
    // Blanks and tabs at the ends are dropped, and only they.
    const QString address = AddressText(text);
    CHECK(text.contains(address));
    CHECK(address.isEmpty() || !QStringLiteral(" \t").contains(address.front()));
    CHECK(address.isEmpty() || !QStringLiteral(" \t").contains(address.back()));
    const std::optional<IPv4> dotted = ParseDottedIPv4(address);
    switch (destination.kind) {
    case Destination::NullAddress:
        CHECK(address.isEmpty() || (dotted && *dotted == 0));
        break;
    case Destination::Dotted: {
        CHECK(dotted && *dotted == destination.address && destination.address != 0);
        CHECK(ParseDottedIPv4(FormatIPv4(destination.address)) == destination.address);
        // The C library reads the same address from it.
        in_addr system {};
        CHECK(inet_aton(address.toLatin1().constData(), &system) == 1);
        CHECK(ntohl(system.s_addr) == destination.address);
        break;
    }
    case Destination::HostName:
        CHECK(!address.isEmpty() && !dotted && destination.name == address);
        QUrl::toAce(address); // what the lookup makes of a name; must not fault
        break;
    }

    // A lookup's answer: the first IPv4 address among any mix of IPv4 and IPv6 entries.
    std::vector<sockaddr_in> v4s;
    std::vector<sockaddr_in6> v6s;
    std::vector<addrinfo> entries;
    v4s.reserve(8);
    v6s.reserve(8);
    std::optional<IPv4> firstV4;
    for (int at = 0; at + 1 < rest.size() && entries.size() < 8;) {
        addrinfo entry {};
        if (rest[at] & 1) {
            if (at + 1 + 4 > rest.size())
                break;
            sockaddr_in v4 {};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, rest.constData() + at + 1, 4);
            v4s.push_back(v4);
            entry.ai_family = AF_INET;
            entry.ai_addr = reinterpret_cast<sockaddr *>(&v4s.back());
            if (!firstV4)
                firstV4 = ntohl(v4.sin_addr.s_addr);
            at += 5;
        } else {
            if (at + 1 + 16 > rest.size())
                break;
            sockaddr_in6 v6 {};
            v6.sin6_family = AF_INET6;
            std::memcpy(&v6.sin6_addr, rest.constData() + at + 1, 16);
            v6s.push_back(v6);
            entry.ai_family = AF_INET6;
            entry.ai_addr = reinterpret_cast<sockaddr *>(&v6s.back());
            at += 17;
        }
        entries.push_back(entry);
    }
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        entries[i].ai_next = &entries[i + 1];
    const addrinfo *answer = entries.empty() ? nullptr : entries.data();
    CHECK(FirstIPv4(answer) == firstV4);
    return 0;
}
