// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/closeaftersending.h"

#include "board/tnmudp.h"
#include "window/closekeys.h"
#include "window/keysheld.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

CloseAfterSending::CloseAfterSending(QWidget *window, TNMUDP *endpoint, KeysDownQuery closeKeys)
    : QObject(window), m_window(window), m_endpoint(endpoint),
      m_firstCloseKeys(new KeysHeld(this, closeKeys ? std::move(closeKeys) : CloseKeysDown))
{
    window->installEventFilter(this);
    CloseOnFirstPressOnly(window);
    // Queued: the last command's box, if any, is still being shown when the queue says so.
    connect(
        endpoint, &TNMUDP::AllSent, this, &CloseAfterSending::closeIfDone, Qt::QueuedConnection);
}

bool CloseAfterSending::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close && holdsClose(static_cast<QCloseEvent *>(event))) {
        event->ignore();
        return true;
    }
    // A box over the window has closed: it may have been the last thing to wait for.
    if (event->type() == QEvent::WindowUnblocked && m_waiting)
        QMetaObject::invokeMethod(this, &CloseAfterSending::closeIfDone, Qt::QueuedConnection);
    return false;
}

bool CloseAfterSending::holdsClose(QCloseEvent *event)
{
    if (!m_endpoint->Sending())
        return false;
    if (!m_waiting) {
        m_waiting = true;
        m_firstCloseKeys->start();
        m_window->setCursor(Qt::BusyCursor);
        return true;
    }
    // Only the window system's closes come from keys.
    return event->spontaneous() && m_firstCloseKeys->held();
}

void CloseAfterSending::closeIfDone()
{
    if (m_waiting && !m_endpoint->Sending() && !QApplication::activeModalWidget())
        m_window->close();
}
