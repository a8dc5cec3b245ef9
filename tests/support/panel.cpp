// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "panel.h"

#include <QProcess>

std::unique_ptr<QProcess> StartPanel(
    QProcessEnvironment env, const QStringList &settings, bool keepErrors)
{
    for (const QString &setting : settings)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    auto panel = std::make_unique<QProcess>();
    panel->setProcessEnvironment(env);
    panel->setProcessChannelMode(
        keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // A launcher runs the program for us: Wine runs the Windows build, qemu-user a Raspberry
    // Pi's.
    const QString launcher = qEnvironmentVariable("VARNEX_LAUNCHER");
    if (launcher.isEmpty())
        panel->start(qEnvironmentVariable("VARNEX_BIN"), {});
    else
        panel->start(launcher, {qEnvironmentVariable("VARNEX_BIN")});
    if (!panel->waitForStarted())
        return nullptr;
    return panel;
}

QProcessEnvironment DesktopEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    return env;
}
