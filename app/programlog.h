// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Writes one line to the program's log: what it could not show, because it was ending and no
// box may open any more. On Linux that is the error output, which the desktop keeps (the
// journal, or ~/.xsession-errors). On Windows, where a program without a console has no error
// output, it is the debugger output (DebugView shows it as it comes) and the Application event
// log, which keeps it after a logout for Event Viewer to show.
void WriteLogLine(const QString &line);
