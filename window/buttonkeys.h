// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "window/keydown.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class KeyTimes;
class QAbstractButton;
class QKeyEvent;

// Space, Return and the keypad's Enter press a focused command button once each time the key
// goes down, however long it is held. Return and Enter press as the key goes down (Qt gives
// buttons outside a dialog only Space, which presses as it comes up).
//
// X11 sends each repeat of a held key as a release and a press made at the same moment. Qt
// marks the pair as a repeat only when the press is already queued as it reads the release;
// on a busy machine it often is not, and the pair passes for the key let go and pressed again,
// which presses the button again. So where the X server can be asked: a release of a key still
// down there is held back until the next press shows what it was (a repeat's, if that press
// has the release's time), and a press with the time of the key's last release is a repeat's.
class ButtonKeys : public QObject {
    Q_OBJECT

public:
    using KeyDown = KeyDownQuery;

    explicit ButtonKeys(QObject *parent = nullptr, KeyDown keyDown = KeyDownAtServer);
    ~ButtonKeys() override;

    void watch(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool press(QAbstractButton *button, const QKeyEvent *key);
    bool release(QAbstractButton *button, const QKeyEvent *key);
    // Forgets the last release; one held back goes to the button first, never dropped.
    void handOn(QAbstractButton *button);

    // The last release of one of these keys that the X server was asked about, on the button
    // that has the focus since (losing it forgets the release).
    struct Release {
        quint32 scanCode;
        quint64 time;
        std::unique_ptr<QKeyEvent> heldBack; // while the key was still down at the server
    };

    KeyDown m_keyDown;
    KeyTimes *m_keyTimes; // for the copies a screen reader's bridge sends
    std::optional<Release> m_lastRelease;
    bool m_replaying = false;
};
