#pragma once

#include "board/ipv4address.h"

#include <QString>

#include <optional>

// The reply text of one datagram: its bytes up to the first NUL, one character per byte,
// without any character-set conversion.
QString ReplyText(const char *bytes, int numberBytes);

// Whether a datagram from fromIP comes from the board: the address the last command went to,
// or the address field's text when that is a dotted address. The sender's port does not matter.
bool IsFromBoard(
    const QString &fromIP, std::optional<IPv4> lastSentTo, const QString &addressField);
