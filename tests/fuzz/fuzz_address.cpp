// An address text of any content into how the endpoint reaches it, and a lookup's answer into
// the address used.
#include "board/destination.h"
#include "check.h"

#include <QHostAddress>
#include <QUrl>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    const std::optional<IPv4> dotted = ParseDottedIPv4(text);
    switch (destination.kind) {
    case Destination::NullAddress:
        CHECK(text.isEmpty() || (dotted && *dotted == 0));
        break;
    case Destination::Dotted: {
        CHECK(dotted && *dotted == destination.address && destination.address != 0);
        CHECK(ParseDottedIPv4(FormatIPv4(destination.address)) == destination.address);
        // The C library reads the same address from it.
        in_addr system {};
        CHECK(inet_aton(text.toLatin1().constData(), &system) == 1);
        CHECK(ntohl(system.s_addr) == destination.address);
        break;
    }
    case Destination::HostName:
        CHECK(!text.isEmpty() && !dotted);
        QUrl::toAce(text); // what the lookup makes of a name; must not fault
        break;
    }

    // A lookup's answer: the first IPv4 address among any mix of IPv4 and IPv6.
    QList<QHostAddress> answer;
    std::optional<IPv4> firstV4;
    for (int at = 0; at + 1 < rest.size() && answer.size() < 8;) {
        if (rest[at] & 1) {
            if (at + 1 + 4 > rest.size())
                break;
            IPv4 v4 = 0;
            for (int i = 1; i <= 4; ++i)
                v4 = (v4 << 8) | std::uint8_t(rest[at + i]);
            answer << QHostAddress(v4);
            if (!firstV4)
                firstV4 = v4;
            at += 5;
        } else {
            if (at + 1 + 16 > rest.size())
                break;
            answer << QHostAddress(
                reinterpret_cast<const std::uint8_t *>(rest.constData() + at + 1));
            at += 17;
        }
    }
    CHECK(FirstIPv4(answer) == firstV4);
    return 0;
}
