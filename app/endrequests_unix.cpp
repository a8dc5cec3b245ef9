// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/endrequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr std::array<int, 3> Requests = {SIGTERM, SIGHUP, SIGINT};

int wakeSocket = -1; // where the handler tells the event loop

// All a signal handler may do: write a byte. A full socket means a request is on its way.
void onRequest(int)
{
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeSocket, &byte, 1);
    errno = saved;
}
} // namespace

struct EndRequests::Watch {
    int sockets[2] = {-1, -1};
    std::array<struct sigaction, Requests.size()> before {};
    std::array<bool, Requests.size()> handled {};
    QSocketNotifier *woken = nullptr;

    // The signals as they were: one after the first, should that not have ended the program,
    // ends it.
    void restore()
    {
        for (std::size_t i = 0; i < Requests.size(); ++i) {
            if (std::exchange(handled[i], false))
                ::sigaction(Requests[i], &before[i], nullptr);
        }
    }
};

EndRequests::EndRequests(QObject *parent) : QObject(parent), m_watch(std::make_unique<Watch>())
{
    int *sockets = m_watch->sockets;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets) != 0)
        return; // the signals keep their default: they end the program at once
    wakeSocket = sockets[0];
    m_watch->woken = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(m_watch->woken, &QSocketNotifier::activated, this, [watch = m_watch.get()] {
        char bytes[16];
        while (::read(watch->sockets[1], bytes, sizeof bytes) > 0) { }
        QCoreApplication::quit(); // all done when it returns: what a later signal ends is over
        watch->restore();
    });
    struct sigaction action = {};
    action.sa_handler = onRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Requests.size(); ++i) {
        struct sigaction &before = m_watch->before[i];
        if (::sigaction(Requests[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue; // started with it ignored (nohup): it stays so
        m_watch->handled[i] = ::sigaction(Requests[i], &action, nullptr) == 0;
    }
}

EndRequests::~EndRequests()
{
    m_watch->restore();
    wakeSocket = -1;
    delete m_watch->woken; // before the socket it watches goes
    for (const int socket : m_watch->sockets) {
        if (socket >= 0)
            ::close(socket);
    }
}
