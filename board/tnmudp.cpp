// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/tnmudp.h"

#include "board/udpsockerror.h"

#include <QSocketNotifier>

TNMUDP::TNMUDP(quint16 localPort, QObject *parent)
    : QObject(parent), m_localPort(localPort),
      m_sends(new SendQueue([this](IPv4 address, quint16 port,
                                const QByteArray &message) { sendTo(address, port, message); },
          this))
{
    connect(m_sends, &SendQueue::drained, this, &TNMUDP::AllSent);

    if (!m_socket.isOpen())
        throw UDPSockError(QStringLiteral("Unknown Error No. %1").arg(m_socket.error()));

    // No address reuse: a second program on the port is a conflict we report, not a silent
    // split of the board's replies.
    if (!m_socket.bind(localPort))
        m_bindError = m_socket.error();

    m_readable = new QSocketNotifier(m_socket.descriptor(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &TNMUDP::readArrival);
}

TNMUDP::~TNMUDP()
{
    delete m_readable; // before the socket it watches goes
}

quint16 TNMUDP::BoundPort() const
{
    if (m_bindError != 0)
        return 0;
    return m_socket.localPort();
}

void TNMUDP::CheckBound() const
{
    if (m_bindError == 0)
        return;
    // Unbound, the socket takes a port of the system's choosing at its first send: replies to
    // that port still come in, replies to our own port cannot.
    const QString format = QStringLiteral(
        "Cannot listen on local port %1: %2. Commands still go out, from a port the system picks; "
        "replies the board sends to port %1 cannot arrive until the panel is restarted, while "
        "replies to the port a command came from still show");
    throw UDPSockError(format.arg(QString::number(m_localPort), UdpSocket::ErrorText(m_bindError)));
}

void TNMUDP::SendDatagram(const char *bytes, int length)
{
    m_sends->push(m_remoteHost, quint16(m_remotePort), QByteArray(bytes, length));
}

bool TNMUDP::Sending() const
{
    return !m_sends->isEmpty();
}

QList<SendQueue::Unsent> TNMUDP::StopWaiting()
{
    return m_sends->stopWaiting();
}

void TNMUDP::sendTo(IPv4 address, quint16 port, const QByteArray &message)
{
    if (address == 0) // 0.0.0.0
        throw UDPSockError(QStringLiteral("Null Remote Address"));
    if (!m_socket.sendTo(address, port, message)) {
        const QString format = QStringLiteral("Cannot send to %1 port %2: %3");
        throw UDPSockError(format.arg(
            FormatIPv4(address), QString::number(port), UdpSocket::ErrorText(m_socket.error())));
    }
    m_lastRemote = address;
}

void TNMUDP::readArrival()
{
    IPv4 from = 0;
    quint16 fromPort = 0;
    const qint64 received = m_socket.receiveFrom(m_store, sizeof m_store, &from, &fromPort);
    if (received < 0)
        return; // nothing to show: a failed receive leaves the label as it is
    m_stored = int(received);
    emit OnDataReceived(this, m_stored, FormatIPv4(from), fromPort);
}

void TNMUDP::ReadDatagram(char *buffer, int &length) const
{
    length = qBound(0, length, m_stored);
    if (length > 0)
        std::memcpy(buffer, m_store, size_t(length));
}
