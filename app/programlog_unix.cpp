// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/programlog.h"

#include <QDebug>

void WriteLogLine(const QString &line)
{
    // Through Qt's message handler, which writes the error output.
    qWarning().noquote() << line;
}
