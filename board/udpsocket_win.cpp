// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/udpsocket.h"

#include "board/systemsockets.h"

#include <mswsock.h>

// Windows 8 and later have it; older MinGW-w64 headers (Debian 12's) leave it out.
#ifndef SIO_UDP_NETRESET
#define SIO_UDP_NETRESET _WSAIOW(IOC_VENDOR, 15)
#endif

namespace {
// Windows Sockets must be started once in a process before any other call.
bool socketsStarted()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET socketOf(qintptr handle)
{
    return SOCKET(handle);
}

bool reportOff(SOCKET s, DWORD control)
{
    BOOL report = FALSE;
    DWORD returned = 0;
    return WSAIoctl(s, control, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr)
        == 0;
}

// Makes the socket what the endpoint relies on; false, with WSAGetLastError() telling why, when
// the system will not.
bool configure(SOCKET s)
{
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0)
        return false;
    // Windows reports an ICMP "port unreachable" for an earlier datagram as WSAECONNRESET on the
    // socket's next receive, and on every later one until then: with the board away, replies
    // from it and from anyone else would stop arriving. A UDP endpoint has no connection to
    // reset, so that report is turned off.
    if (!reportOff(s, SIO_UDP_CONNRESET))
        return false;
    // Likewise an ICMP "time exceeded" (a datagram that went round in circles on the way) as
    // WSAENETRESET. A system that does not know this control (Wine) has no such report to turn
    // off, so only that refusal is let pass.
    return reportOff(s, SIO_UDP_NETRESET) || WSAGetLastError() == WSAEOPNOTSUPP;
}
} // namespace

UdpSocket::UdpSocket() : m_handle(qintptr(INVALID_SOCKET))
{
    if (!socketsStarted()) {
        m_error = WSASYSNOTREADY;
        return;
    }
    const SOCKET s
        = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        m_error = WSAGetLastError();
        return;
    }
    // A socket that cannot be made so is none: the endpoint reports why, as for a socket the
    // system refused.
    if (!configure(s)) {
        m_error = WSAGetLastError();
        closesocket(s);
        return;
    }
    m_handle = qintptr(s);
}

UdpSocket::~UdpSocket()
{
    if (isOpen())
        closesocket(socketOf(m_handle));
}

bool UdpSocket::isOpen() const
{
    return socketOf(m_handle) != INVALID_SOCKET;
}

bool UdpSocket::bind(quint16 port)
{
    // Windows lets a second socket take a bound port with SO_REUSEADDR; exclusive use makes the
    // port's owner the only one, as on other systems. A port that cannot be held so is not
    // taken at all, and reported as any port that cannot be bound.
    BOOL exclusive = TRUE;
    if (setsockopt(socketOf(m_handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
            reinterpret_cast<const char *>(&exclusive), sizeof exclusive)
        != 0) {
        m_error = WSAGetLastError();
        return false;
    }
    const sockaddr_in local = SocketAddress(INADDR_ANY, port);
    if (::bind(socketOf(m_handle), reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0)
        return true;
    m_error = WSAGetLastError();
    return false;
}

quint16 UdpSocket::localPort() const
{
    sockaddr_in local {};
    int size = sizeof local;
    if (getsockname(socketOf(m_handle), reinterpret_cast<sockaddr *>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

bool UdpSocket::sendTo(IPv4 address, quint16 port, const QByteArray &datagram)
{
    const sockaddr_in remote = SocketAddress(address, port);
    if (sendto(socketOf(m_handle), datagram.constData(), int(datagram.size()), 0,
            reinterpret_cast<const sockaddr *>(&remote), sizeof remote)
        != SOCKET_ERROR)
        return true;
    m_error = WSAGetLastError();
    return false;
}

qint64 UdpSocket::receiveFrom(char *buffer, qint64 size, IPv4 *from, quint16 *fromPort)
{
    sockaddr_in sender {};
    int senderSize = sizeof sender;
    int received = recvfrom(socketOf(m_handle), buffer, int(size), 0,
        reinterpret_cast<sockaddr *>(&sender), &senderSize);
    if (received == SOCKET_ERROR) {
        m_error = WSAGetLastError();
        // A longer datagram fills the buffer with its start and is reported as an error.
        if (m_error != WSAEMSGSIZE)
            return -1;
        received = int(size);
    }
    *from = ntohl(sender.sin_addr.s_addr);
    *fromPort = ntohs(sender.sin_port);
    return received;
}

QString UdpSocket::ErrorText(int error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    if (length == 0 || !text)
        return QStringLiteral("Windows Sockets error %1").arg(error);
    QString reason = QString::fromWCharArray(text, int(length)).trimmed();
    LocalFree(text);
    // Windows ends its sentences with a full stop; the messages around it have their own.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

bool UdpSocket::SystemReady()
{
    return socketsStarted();
}
