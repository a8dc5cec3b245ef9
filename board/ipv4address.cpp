#include "board/ipv4address.h"

#include <arpa/inet.h>

std::optional<IPv4> ParseDottedIPv4(const QString &text)
{
    // inet_aton stops quietly at a blank and takes what came before it; allowing only the
    // characters of a number keeps "1.2.3.4 junk" from passing as 1.2.3.4.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool numeric = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')
            || (u >= 'A' && u <= 'F') || u == 'x' || u == 'X' || u == '.';
        if (!numeric)
            return std::nullopt;
    }
    in_addr address {};
    if (inet_aton(text.toLatin1().constData(), &address) == 0)
        return std::nullopt;
    return ntohl(address.s_addr);
}

QString FormatIPv4(IPv4 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}
