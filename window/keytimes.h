// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QSet>

class QKeyEvent;

// The time each key had as it came from the window system. While a screen reader listens, Qt's
// accessibility bridge holds every key back, hands it to the screen reader, and then sends the
// widget a copy without its time. The button keys need the time: on X11 it tells a held key's
// repeats (a release and a press of the same moment) from the key let go and pressed again.
class KeyTimes : public QObject {
    Q_OBJECT

public:
    explicit KeyTimes(QObject *parent = nullptr);

    // Keys that come to this object are noted.
    void watch(QObject *receiver);

    // Notes a key as the window system gave it.
    void note(const QKeyEvent &original);

    // Gives a copy without its time the time of the key it was made of. The bridge sends the
    // copies in the order the keys came.
    void restore(QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Noted {
        QEvent::Type type;
        quint32 scanCode;
        quint64 time;
    };

    QSet<QObject *> m_receivers;
    QList<Noted> m_noted; // oldest first, copies still to come
};
