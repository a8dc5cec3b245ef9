// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/replies.h"

#include "board/destination.h"

#include <cstring>

namespace {
// Bytes 0x80-0x9F as the Western Windows code page draws them; 0 where it defines nothing.
constexpr char16_t Windows1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
} // namespace

QChar Windows1252Char(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9f)
        return QChar(byte); // ASCII and 0xA0-0xFF are the same code points as Latin-1
    const char16_t mapped = Windows1252High[byte - 0x80];
    return mapped ? QChar(mapped) : QChar(QChar::ReplacementCharacter);
}

QString ReplyText(const char *bytes, int numberBytes)
{
    if (numberBytes <= 0)
        return {};
    const void *nul = std::memchr(bytes, '\0', size_t(numberBytes));
    const int length = nul ? int(static_cast<const char *>(nul) - bytes) : numberBytes;
    // Latin-1 for all but 0x80-0x9F, which are fixed after; a reply may be 2,048 bytes.
    QString text = QString::fromLatin1(bytes, length);
    QChar *out = nullptr;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xe0) == 0x80) {
            if (!out)
                out = text.data();
            out[i] = Windows1252Char(byte);
        }
    }
    return text;
}

bool IsFromBoard(const QString &fromIP, std::optional<IPv4> lastSentTo, const QString &addressField)
{
    const std::optional<IPv4> sender = ParseDottedIPv4(fromIP);
    if (!sender)
        return false;
    if (lastSentTo && *lastSentTo == *sender)
        return true;
    const std::optional<IPv4> typed = ParseDottedIPv4(AddressText(addressField));
    return typed && *typed == *sender;
}
