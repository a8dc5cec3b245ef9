// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"

#include <QString>

#include <optional>

// The reply text of one datagram: its bytes up to the first NUL, one character per byte, read
// as the board's 8-bit text is meant: in the Western Windows code page (1252).
QString ReplyText(const char *bytes, int numberBytes);

// One byte of such text; the five bytes that code page leaves undefined become U+FFFD, a mark
// the user can see.
QChar Windows1252Char(unsigned char byte);

// Whether a datagram from fromIP comes from the board: the address the last command went to,
// or the address field's text when that is a dotted address. The sender's port does not matter.
bool IsFromBoard(
    const QString &fromIP, std::optional<IPv4> lastSentTo, const QString &addressField);
