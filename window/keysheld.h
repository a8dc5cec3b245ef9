// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "window/keydown.h"

#include <QObject>

#include <bitset>

class QTimer;

// Whether a key that was down at one moment has stayed down ever since, as a held close key
// does. The window system is asked at that moment, and then every few milliseconds until every
// such key has been let go: a window manager grabs its own keys (Alt+F4), so their releases
// never reach the window, and a key let go and pressed again between two looks would pass for
// held.
class KeysHeld : public QObject {
    Q_OBJECT

public:
    KeysHeld(QObject *parent, KeysDownQuery keysDown);

    // From now on, the keys down at this moment are the ones watched.
    void start();
    // Whether one of them has been down at every look since start(), this one included.
    bool held();

private:
    void look();

    KeysDownQuery m_keysDown;
    std::bitset<256> m_held; // down at start() and at every look since
    QTimer *m_watch;
};
