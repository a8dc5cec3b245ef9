#include "panel.h"

#include <QProcess>

std::unique_ptr<QProcess> StartPanel(QProcessEnvironment env, const QStringList &settings)
{
    for (const QString &setting : settings)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    auto panel = std::make_unique<QProcess>();
    panel->setProcessEnvironment(env);
    panel->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel->start(qEnvironmentVariable("VARNEX_BIN"), {});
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
