// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct addrinfo;

// The system's IPv4 datagram socket as the endpoint uses it: non-blocking, bound to a port of
// every interface, sending and receiving whole datagrams. All calls into the system's socket
// layer live here: what differs per system in udpsocket_unix.cpp and udpsocket_win.cpp, the
// name lookup, the same on both, in udpsocket.cpp.
class UdpSocket {
public:
    UdpSocket(); // isOpen() tells whether the system gave a socket
    ~UdpSocket();
    Q_DISABLE_COPY_MOVE(UdpSocket)

    bool isOpen() const;
    // The system's code for why the last call that failed did, for ErrorText().
    int error() const { return m_error; }
    // What a QSocketNotifier watches for arrivals.
    qintptr descriptor() const { return m_handle; }

    bool bind(quint16 port); // on 0.0.0.0; no address reuse
    quint16 localPort() const; // 0 while unbound
    bool sendTo(IPv4 address, quint16 port, const QByteArray &datagram);
    // Takes the next datagram, cut to size bytes, into buffer and returns how many bytes were
    // kept; -1 when none could be taken.
    qint64 receiveFrom(char *buffer, qint64 size, IPv4 *from, quint16 *fromPort);

    // The system's own words for an error code.
    static QString ErrorText(int error);

    // The first IPv4 address the system's resolver gives for an ASCII host name; blocking.
    static std::optional<IPv4> LookUp(const QByteArray &asciiName);

private:
    // Whether the system's socket layer can be called (Windows Sockets must be started first).
    static bool SystemReady();

    qintptr m_handle;
    int m_error = 0;
};

// The first IPv4 address in a getaddrinfo answer, if any.
std::optional<IPv4> FirstIPv4(const addrinfo *answer);
