// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"

#include <QString>

// How the endpoint reaches the RemoteHost text it is given.
struct Destination {
    enum Kind {
        NullAddress, // empty, or 0.0.0.0 in any dotted form: nothing can be sent
        Dotted, // an address written out: sent at once
        HostName, // anything else: looked up first
    };
    Kind kind;
    IPv4 address = 0; // for Dotted
    QString name = {}; // for HostName
};

// The address a text names: blanks and tabs at either end (pasted with it, say) are no part of
// any address a user means; a blank inside is.
QString AddressText(const QString &text);

Destination DestinationOf(const QString &remoteHost);
