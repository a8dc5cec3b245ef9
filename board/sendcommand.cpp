// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/sendcommand.h"

#include "board/commands.h"
#include "board/tnmudp.h"

void SendCommand(QByteArray command, const QString &boardAddress, TNMUDP &endpoint)
{
    endpoint.setRemoteHost(boardAddress);
    endpoint.setRemotePort(BoardPort);
    command.append('\r');
    endpoint.SendDatagram(command.constData(), int(command.size()));
}
