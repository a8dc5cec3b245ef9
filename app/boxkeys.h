// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "window/keydown.h"

#include <QObject>
#include <QSet>

#include <bitset>
#include <functional>
#include <optional>

class QWidget;

// An error box does not take a key that was already down when it opened. Return presses a
// button as it goes down, so a press that fails at once opens its box while Return is still
// held, and the key's repeats would press the box's OK before anyone read it. Such a key counts
// for the box once it has been let go and pressed again. On X11 the server is asked which keys
// are down (Qt's repeat marks are not reliable on a busy machine); elsewhere Qt's marks tell.
class BoxKeys : public QObject {
    Q_OBJECT

public:
    using KeysDown = KeysDownQuery;
    using KeyDown = KeyDownQuery;

    // Watches box's keys from now on, for as long as the box lives.
    explicit BoxKeys(QWidget *box, const KeysDown &keysDown = KeysDownAtServer,
        KeyDown keyDown = KeyDownAtServer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_box;
    KeyDown m_keyDown;
    std::bitset<256> m_heldOver; // down at the server as the box opened, not let go since
    QSet<int> m_pressedHere; // keys that went down since the box opened
};
