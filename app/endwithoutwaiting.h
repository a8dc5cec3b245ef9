// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class TNMUDP;

// Asked to end by anything but the window's first close (the session at logout or shutdown,
// a signal, the user closing a second time), the program ends at once: the user may be gone,
// and the desktop waits for it. Commands whose address is known go out first; those still
// waiting for a name's lookup are dropped and written to the log, each with its command and
// address, as are the boxes not read; no box opens any more, whatever fails from then on.
class EndWithoutWaiting : public QObject {
    Q_OBJECT

public:
    // Owned by the window; from now on it watches the application's requests to quit.
    EndWithoutWaiting(QObject *window, TNMUDP *endpoint);

    // Ends the waiting now; the first call does it all, later ones nothing.
    void end();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TNMUDP *m_endpoint;
    bool m_ended = false;
};
