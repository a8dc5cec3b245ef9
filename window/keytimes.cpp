// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/keytimes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
// Keys whose copies never came (a screen reader may keep a key for itself) are not kept for
// ever.
constexpr qsizetype MostNoted = 64;
} // namespace

KeyTimes::KeyTimes(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

void KeyTimes::watch(QObject *receiver)
{
    m_receivers.insert(receiver);
    connect(
        receiver, &QObject::destroyed, this, [this](QObject *gone) { m_receivers.remove(gone); });
}

bool KeyTimes::eventFilter(QObject *, QEvent *event)
{
    // The application's filters see a key before the bridge takes it from the window, if
    // installed after the bridge's. Its copy goes to the widget with the focus.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && event->spontaneous() && m_receivers.contains(QApplication::focusWidget()))
        note(*static_cast<QKeyEvent *>(event));
    return false;
}

void KeyTimes::note(const QKeyEvent &original)
{
    if (original.nativeScanCode() == 0 || original.timestamp() == 0)
        return;
    m_noted.append({original.type(), original.nativeScanCode(), original.timestamp()});
    if (m_noted.size() > MostNoted)
        m_noted.removeFirst();
}

void KeyTimes::restore(QKeyEvent &key)
{
    if (key.spontaneous() || key.timestamp() != 0 || key.nativeScanCode() == 0)
        return;
    for (qsizetype i = 0; i < m_noted.size(); ++i) {
        if (m_noted[i].type == key.type() && m_noted[i].scanCode == key.nativeScanCode()) {
            key.setTimestamp(m_noted[i].time);
            m_noted.remove(0, i + 1); // the keys before it were kept by the screen reader
            return;
        }
    }
    // The bridge's filter came after ours and ran first: ours goes before it from now on.
    qApp->installEventFilter(this);
}
