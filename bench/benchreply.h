// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// A reply of size bytes of letters, starting variant letters on; with lineLength, broken into
// lines of that many letters by CR LF.
inline QByteArray BenchReply(int size, int variant, int lineLength = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        const bool lineEnd = lineLength > 0 && i % (lineLength + 2) >= lineLength;
        bytes[i]
            = lineEnd ? "\r\n"[i % (lineLength + 2) - lineLength] : char('A' + (i + variant) % 26);
    }
    return bytes;
}
