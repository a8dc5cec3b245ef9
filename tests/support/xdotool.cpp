// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "xdotool.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {
struct Run {
    QString out;
    bool lostWindow = false;
};

Run RunXdotool(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // Debian's xdotool ends its search with an X error when a window it looks at goes away
    // meanwhile, as Wine's short-lived helper windows do: that search saw nothing either way.
    const bool lostWindow = process.readAllStandardError().contains("BadWindow");
    return {QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(), lostWindow};
}

Run Search(const QStringList &arguments, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    Run run;
    do {
        run = RunXdotool(arguments, int(qMax<qint64>(deadline.remainingTime(), 1)));
    } while (run.lostWindow && !deadline.hasExpired());
    return run;
}
} // namespace

QString Xdotool(const QStringList &arguments, int timeoutMs)
{
    return RunXdotool(arguments, timeoutMs).out;
}

QString VisibleWindows(const QString &titlePattern)
{
    return Search({"search", "--onlyvisible", "--name", titlePattern}, 10000).out;
}

QString WaitForVisibleWindow(const QString &titlePattern, int timeoutMs)
{
    const Run run
        = Search({"search", "--sync", "--onlyvisible", "--name", titlePattern}, timeoutMs);
    return run.out.section('\n', 0, 0);
}
