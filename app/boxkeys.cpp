// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/boxkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

BoxKeys::BoxKeys(QWidget *box, const KeysDown &keysDown, KeyDown keyDown)
    : QObject(box), m_box(box), m_keyDown(std::move(keyDown))
{
    m_heldOver = keysDown().value_or(std::bitset<256>());
    // Keys go to the box's focused button, not to the box: watch them all on their way.
    QCoreApplication::instance()->installEventFilter(this);
}

bool BoxKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_box)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const quint32 code = key->nativeScanCode();
    const bool heldOver = code < m_heldOver.size() && m_heldOver[code];
    if (event->type() == QEvent::KeyRelease) {
        // A repeat's release leaves the key down at the server; a real one does not.
        if (heldOver && !m_keyDown(code).value_or(key->isAutoRepeat()))
            m_heldOver[code] = false;
        return heldOver;
    }
    if (heldOver)
        return true;
    // Where the server cannot be asked: a repeat of a key that went down before the box.
    if (key->isAutoRepeat() && !m_pressedHere.contains(key->key()))
        return true;
    m_pressedHere.insert(key->key());
    return false;
}
