// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/endwithoutwaiting.h"

#include "app/errordisplay.h"
#include "app/programlog.h"
#include "board/dispatch.h"
#include "board/tnmudp.h"

#include <QCoreApplication>
#include <QEvent>

EndWithoutWaiting::EndWithoutWaiting(QObject *window, TNMUDP *endpoint)
    : QObject(window), m_endpoint(endpoint)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool EndWithoutWaiting::eventFilter(QObject *watched, QEvent *event)
{
    // Before the application closes its windows: the window lets its close through once
    // nothing waits.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
        end();
    return false;
}

void EndWithoutWaiting::end()
{
    if (m_ended)
        return;
    m_ended = true;
    SetFailureDisplay(LogException);
    LogUnreadErrors();
    const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
    for (const SendQueue::Unsent &unsent : m_endpoint->StopWaiting()) {
        QByteArray command = unsent.message;
        if (command.endsWith('\r'))
            command.chop(1);
        const QString line = QStringLiteral(
            "%1: %2 for %3 not sent: the program ended while the name was being looked up.");
        WriteLogLine(line.arg(title, QString::fromLatin1(command), unsent.host));
    }
}
