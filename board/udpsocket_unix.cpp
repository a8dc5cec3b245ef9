// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/udpsocket.h"

#include "board/systemsockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

UdpSocket::UdpSocket() : m_handle(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (m_handle < 0)
        m_error = errno;
}

UdpSocket::~UdpSocket()
{
    if (isOpen())
        ::close(int(m_handle));
}

bool UdpSocket::isOpen() const
{
    return m_handle >= 0;
}

bool UdpSocket::bind(quint16 port)
{
    const sockaddr_in local = SocketAddress(INADDR_ANY, port);
    if (::bind(int(m_handle), reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0)
        return true;
    m_error = errno;
    return false;
}

quint16 UdpSocket::localPort() const
{
    sockaddr_in local {};
    socklen_t size = sizeof local;
    if (::getsockname(int(m_handle), reinterpret_cast<sockaddr *>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

bool UdpSocket::sendTo(IPv4 address, quint16 port, const QByteArray &datagram)
{
    const sockaddr_in remote = SocketAddress(address, port);
    if (::sendto(int(m_handle), datagram.constData(), size_t(datagram.size()), 0,
            reinterpret_cast<const sockaddr *>(&remote), sizeof remote)
        >= 0)
        return true;
    m_error = errno;
    return false;
}

qint64 UdpSocket::receiveFrom(char *buffer, qint64 size, IPv4 *from, quint16 *fromPort)
{
    sockaddr_in sender {};
    socklen_t senderSize = sizeof sender;
    // MSG_TRUNC makes the kernel report the full size of a longer datagram; we keep its start.
    const ssize_t received = ::recvfrom(int(m_handle), buffer, size_t(size), MSG_TRUNC,
        reinterpret_cast<sockaddr *>(&sender), &senderSize);
    if (received < 0) {
        m_error = errno;
        return -1;
    }
    *from = ntohl(sender.sin_addr.s_addr);
    *fromPort = ntohs(sender.sin_port);
    return qMin<qint64>(received, size);
}

QString UdpSocket::ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool UdpSocket::SystemReady()
{
    return true; // BSD sockets need no start
}
