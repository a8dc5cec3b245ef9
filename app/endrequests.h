// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <memory>

// The system's requests that the program end, turned into QCoreApplication::quit() (which
// EndWithoutWaiting then answers at once). On Linux: SIGTERM, which systemd sends a session's
// programs at logout and shutdown, SIGHUP, which it sends right after, and SIGINT (Ctrl+C where
// the panel was started); a signal ignored when the program started stays ignored. On Windows
// nothing: Qt itself turns the end of the session (WM_ENDSESSION, after which Windows ends the
// process as soon as the message is handled) into a quit delivered before the message returns,
// and answers its question before (WM_QUERYENDSESSION) yes. The X session manager's
// save-and-quit reaches Qt as a quit by itself.
class EndRequests : public QObject {
    Q_OBJECT

public:
    explicit EndRequests(QObject *parent); // one at a time; it undoes what it set up as it goes
    ~EndRequests() override;

private:
    struct Watch; // the system's part
    std::unique_ptr<Watch> m_watch;
};
