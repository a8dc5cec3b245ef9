// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <mutex>
#include <optional>
#include <thread>

struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

// An X session manager (XSMP, through libSM) for the program under test, as a desktop's session
// manager (Xfce's, MATE's, LXQt's, GNOME's for X clients) meets it, run on a thread of its own
// for as long as the object lives: a client registers while it starts up and waits for the
// answer. It serves one client, and at logout asks it to save for a shutdown, allowing it to
// interact with the user, then tells it to die, as long as the client did not cancel.
class SessionManager {
public:
    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager &) = delete;
    SessionManager &operator=(const SessionManager &) = delete;

    bool isOpen() const { return m_thread.joinable(); }
    QByteArray address() const { return m_address; } // SESSION_MANAGER for the client
    bool clientRegistered() const;

    // The logout, from the save to the end. What the client answered comes later.
    void logOut();
    // Whether the client answered the save, and if so whether it let the logout go on.
    std::optional<bool> saveLetLogoutGoOn() const;
    bool clientAskedToInteract() const;

private:
    struct Callbacks; // libSM's calls into this object, on the serving thread
    friend struct Callbacks;

    void serve();
    void wake(char command);

    int m_listenerCount = 0;
    _IceListenObj **m_listeners = nullptr;
    QByteArray m_address;
    int m_wake[2] = {-1, -1};
    _IceConn *m_ice = nullptr; // the client's connection; the serving thread's alone
    _SmsConn *m_sms = nullptr;
    mutable std::mutex m_mutex;
    bool m_registered = false;
    bool m_interactAsked = false;
    std::optional<bool> m_saveSuccess;
    std::thread m_thread;
};
