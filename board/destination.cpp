#include "board/destination.h"

#include <QHostAddress>

Destination DestinationOf(const QString &remoteHost)
{
    if (remoteHost.isEmpty())
        return {Destination::NullAddress};
    if (const std::optional<IPv4> address = ParseDottedIPv4(remoteHost))
        return {*address == 0 ? Destination::NullAddress : Destination::Dotted, *address};
    return {Destination::HostName};
}

std::optional<IPv4> FirstIPv4(const QList<QHostAddress> &answer)
{
    for (const QHostAddress &address : answer) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toIPv4Address();
    }
    return std::nullopt;
}
