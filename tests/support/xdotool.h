#pragma once

#include <QString>
#include <QStringList>

// Runs xdotool with these arguments and returns what it printed, trimmed; nothing if it did not
// finish within the time given. Its keys and clicks reach the X server as a keyboard's and a
// mouse's do (XTEST).
QString Xdotool(const QStringList &arguments, int timeoutMs = 10000);
