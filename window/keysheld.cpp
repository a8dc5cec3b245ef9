// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/keysheld.h"

#include <QTimer>

#include <chrono>

KeysHeld::KeysHeld(QObject *parent, KeysDownQuery keysDown)
    : QObject(parent), m_keysDown(std::move(keysDown)), m_watch(new QTimer(this))
{
    // Quicker than anyone lets a key go and presses it again.
    m_watch->setInterval(std::chrono::milliseconds(20));
    connect(m_watch, &QTimer::timeout, this, &KeysHeld::look);
}

void KeysHeld::start()
{
    m_held = m_keysDown().value_or(std::bitset<256>());
    if (m_held.any())
        m_watch->start();
    else
        m_watch->stop();
}

bool KeysHeld::held()
{
    look();
    return m_held.any();
}

void KeysHeld::look()
{
    if (m_held.none())
        return;
    // Where the window system cannot be asked any more, nothing counts as held.
    m_held &= m_keysDown().value_or(std::bitset<256>());
    if (m_held.none())
        m_watch->stop();
}
