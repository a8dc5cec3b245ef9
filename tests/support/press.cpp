// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "press.h"

#include "board/dispatch.h"
#include "board/exception.h"
#include "board/sendcommand.h"

// Runs SendCommand through Dispatch, and collects failure messages for a test.
void Press(const char *command, const QString &address, TNMUDP &endpoint)
{
    Dispatch([&] { SendCommand(command, address, endpoint); });
}

void KeepShownFailures(QStringList &shown)
{
    // Held by reference: shown must outlive this display.
    SetFailureDisplay([&shown](const Exception &e) { shown << e.Message(); });
}
