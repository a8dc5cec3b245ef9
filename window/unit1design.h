// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/commands.h"

#include <QPoint>
#include <QString>
#include <QStringList>

// The parts of the window's design that a .ui file has no place for.
namespace Unit1Design {

// Where the window opens on the screen.
inline constexpr QPoint Position {192, 107};

// The layout is in pixels at 96 dpi; fonts are pinned to the same pixels.
inline constexpr qreal PixelsPerInch = 96;

// The font face the design asks for, and close faces to use where it is not installed.
inline const QString DesignFace = QStringLiteral("MS Sans Serif");
inline const QStringList CloseFaces = {QStringLiteral("Microsoft Sans Serif"),
    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
    QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")};

// The UDP endpoint NMUDP1.
namespace NMUDP1 {
inline constexpr quint16 LocalPort = BoardPort;
inline const QString RemoteHost = QStringLiteral("192.168.4.1");
inline constexpr int RemotePort = 0;
} // namespace NMUDP1

} // namespace Unit1Design
