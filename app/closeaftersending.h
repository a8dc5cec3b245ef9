// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "window/keydown.h"

#include <QObject>

class KeysHeld;
class QCloseEvent;
class QWidget;
class TNMUDP;

// Closing the window while commands still wait to go out (a name being looked up) keeps it up,
// with the busy cursor, until each has gone out or failed, any failure's box shown over it;
// then it closes, and the program ends. A process without a window would hold the port and
// the board's replies, unseen. Asked to close a second time meanwhile, it closes at once: the
// user has insisted, and the program ends as after any last window's close (EndWithoutWaiting).
// The wait is bounded by the lookups' patience.
//
// A close key held down is repeated, by the window manager or by Windows, and each repeat asks
// the window to close again: a close that comes while the key of the first close has been down
// ever since is that first close, not a second one.
class CloseAfterSending : public QObject {
    Q_OBJECT

public:
    // Owned by the window. closeKeys: the keys down now that can close a window (tests give
    // their own).
    CloseAfterSending(QWidget *window, TNMUDP *endpoint, KeysDownQuery closeKeys = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holdsClose(QCloseEvent *event); // whether the close is held back
    void closeIfDone();

    QWidget *m_window;
    TNMUDP *m_endpoint;
    KeysHeld *m_firstCloseKeys;
    bool m_waiting = false;
};
