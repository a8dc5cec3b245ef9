#include "board/replies.h"

#include <cstring>

QString ReplyText(const char *bytes, int numberBytes)
{
    if (numberBytes <= 0)
        return {};
    const void *nul = std::memchr(bytes, '\0', size_t(numberBytes));
    const int length = nul ? int(static_cast<const char *>(nul) - bytes) : numberBytes;
    return QString::fromLatin1(bytes, length);
}

bool IsFromBoard(const QString &fromIP, std::optional<IPv4> lastSentTo, const QString &addressField)
{
    const std::optional<IPv4> sender = ParseDottedIPv4(fromIP);
    if (!sender)
        return false;
    if (lastSentTo && *lastSentTo == *sender)
        return true;
    const std::optional<IPv4> typed = ParseDottedIPv4(addressField);
    return typed && *typed == *sender;
}
