// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class TNMUDP;

// Sends one command, followed by a carriage return, as one datagram to port 7777 of the board
// at boardAddress (the address field's text, taken as it stands). Failures leave as UDPSockError.
void SendCommand(QByteArray command, const QString &boardAddress, TNMUDP &endpoint);
