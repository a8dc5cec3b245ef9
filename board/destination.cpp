// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/destination.h"

namespace {
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

QString AddressText(const QString &text)
{
    qsizetype first = 0, end = text.size();
    while (first < end && isBlank(text[first]))
        ++first;
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.mid(first, end - first);
}

Destination DestinationOf(const QString &remoteHost)
{
    const QString address = AddressText(remoteHost);
    if (address.isEmpty())
        return {Destination::NullAddress};
    if (const std::optional<IPv4> dotted = ParseDottedIPv4(address))
        return {*dotted == 0 ? Destination::NullAddress : Destination::Dotted, *dotted};
    return {Destination::HostName, 0, address};
}
