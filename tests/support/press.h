// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class TNMUDP;

// Sends a command the way a click does: failures, now or after a lookup, are shown.
void Press(const char *command, const QString &address, TNMUDP &endpoint);

// Has the failure display add each failure's message to shown, in place of the error box.
void KeepShownFailures(QStringList &shown);
