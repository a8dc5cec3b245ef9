// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

sockaddr_in SocketAddress(const char *address, quint16 port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    return sa;
}

namespace {
int openBound(const char *address, quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = SocketAddress(address, port);
    if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}
} // namespace

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

int Threads()
{
    int threads = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Threads: %d", &threads) == 1)
                break;
        }
        std::fclose(status);
    }
    return threads;
}

bool InTestNetwork()
{
    return std::getenv("BOARD_NETNS") != nullptr;
}

Peer::Peer(Side side, const char *address, quint16 port)
{
    if (side == PanelSide) {
        m_socket = openBound(address, port);
        return;
    }
    // A socket stays in the namespace it was made in, so step over, make it, and step back.
    const char *board = std::getenv("BOARD_NETNS");
    if (!board)
        return;
    const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int there = ::open(board, O_RDONLY | O_CLOEXEC);
    if (home >= 0 && there >= 0 && ::setns(there, CLONE_NEWNET) == 0) {
        m_socket = openBound(address, port);
        if (::setns(home, CLONE_NEWNET) != 0)
            std::abort(); // the rest of the test would run on the wrong network
    }
    if (home >= 0)
        ::close(home);
    if (there >= 0)
        ::close(there);
}

Peer::~Peer()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

quint16 Peer::port() const
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &size);
    return ntohs(local.sin_port);
}

std::optional<Peer::Datagram> Peer::receive(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd ready {m_socket, POLLIN, 0};
        if (::poll(&ready, 1, 5) == 1) {
            char bytes[65536];
            sockaddr_in from {};
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(
                m_socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n >= 0) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                return Datagram {
                    QByteArray(bytes, int(n)), QString::fromLatin1(text), ntohs(from.sin_port)};
            }
        }
        if (deadline.hasExpired())
            return std::nullopt;
    }
}

void Peer::sendTo(const char *address, quint16 port, const QByteArray &bytes)
{
    const sockaddr_in to = SocketAddress(address, port);
    ::sendto(m_socket, bytes.constData(), size_t(bytes.size()), 0,
        reinterpret_cast<const sockaddr *>(&to), sizeof to);
}
