// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <netinet/in.h>
#include <optional>

// The other end of the wire in a test: a UDP socket bound to address:port, made either on the
// panel's side of the test network or inside the board's namespace (BOARD_NETNS).
class Peer {
public:
    enum Side { PanelSide, BoardSide };
    struct Datagram {
        QByteArray bytes;
        QString fromIP;
        quint16 fromPort;
    };

    Peer(Side side, const char *address, quint16 port);
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    bool isOpen() const { return m_socket >= 0; }
    quint16 port() const;
    int descriptor() const { return m_socket; }

    // Waits for one datagram, running Qt's events meanwhile; nothing after timeoutMs.
    std::optional<Datagram> receive(int timeoutMs = 5000);
    void sendTo(const char *address, quint16 port, const QByteArray &bytes);

private:
    int m_socket = -1;
};

// An IPv4 socket address from dotted text and a port.
sockaddr_in SocketAddress(const char *address, quint16 port);

// This process's resident memory in bytes (0 if it cannot be read).
long ResidentBytes();

// The number of this process's threads (from /proc).
int Threads();

// Whether this process runs inside the test network (tests/netns/run.sh).
bool InTestNetwork();
