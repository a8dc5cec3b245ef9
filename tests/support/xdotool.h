// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Runs xdotool with these arguments and returns what it printed, trimmed; nothing if it did not
// finish within the time given. Its keys and clicks reach the X server as a keyboard's and a
// mouse's do (XTEST).
QString Xdotool(const QStringList &arguments, int timeoutMs = 10000);

// The visible top-level windows whose titles match the pattern (xdotool's, without regard to
// case), one id per line; with a wait, the first of them once there is one, or nothing when none
// came within the time given.
QString VisibleWindows(const QString &titlePattern);
QString WaitForVisibleWindow(const QString &titlePattern, int timeoutMs);
