#include "board/destination.h"

Destination DestinationOf(const QString &remoteHost)
{
    if (remoteHost.isEmpty())
        return {Destination::NullAddress};
    if (const std::optional<IPv4> address = ParseDottedIPv4(remoteHost))
        return {*address == 0 ? Destination::NullAddress : Destination::Dotted, *address};
    return {Destination::HostName};
}
