// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/ipv4address.h"

#include <cstdio>

namespace {
// One part of a dotted address as inet_aton reads it: "0x" leads a hex number, "0" an octal
// one, anything else is decimal; empty parts and parts beyond 32 bits are not numbers.
std::optional<quint64> dottedPart(QStringView part)
{
    if (part.isEmpty())
        return std::nullopt;
    int base = 10;
    qsizetype at = 0;
    if (part.size() > 1 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X')) {
        base = 16;
        at = 2;
        if (part.size() == 2)
            return std::nullopt;
    } else if (part[0] == u'0') {
        base = 8;
    }
    quint64 value = 0;
    for (; at < part.size(); ++at) {
        const char16_t c = part[at].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > 0xffffffffU)
            return std::nullopt;
    }
    return value;
}
} // namespace

std::optional<IPv4> ParseDottedIPv4(const QString &text)
{
    // Only the characters of a number: no blanks, signs or anything else around the parts.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool numeric = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')
            || (u >= 'A' && u <= 'F') || u == 'x' || u == 'X' || u == '.';
        if (!numeric)
            return std::nullopt;
    }
    // Each reply's sender is read here: the parts are read in place.
    const qsizetype parts = text.count(u'.') + 1;
    if (parts > 4)
        return std::nullopt;
    // The parts before the last are one byte each; the last fills the bytes that are left.
    IPv4 address = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < parts; ++i) {
        const bool last = i == parts - 1;
        const qsizetype end = last ? text.size() : text.indexOf(u'.', start);
        const std::optional<quint64> value
            = dottedPart(QStringView(text).sliced(start, end - start));
        const quint64 limit = last ? 0xffffffffU >> (8 * i) : 0xff;
        if (!value || *value > limit)
            return std::nullopt;
        address |= last ? IPv4(*value) : IPv4(*value) << (24 - 8 * i);
        start = end + 1;
    }
    return address;
}

QString FormatIPv4(IPv4 address)
{
    char dotted[16];
    const int length = std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", address >> 24,
        (address >> 16) & 0xff, (address >> 8) & 0xff, address & 0xff);
    return QString::fromLatin1(dotted, length);
}
