// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"
#include "board/sendqueue.h"
#include "board/udpsocket.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

// The program's UDP endpoint: one IPv4 datagram socket bound to 0.0.0.0:LocalPort, used for
// both directions. It sends to RemoteHost:RemotePort and announces every datagram that arrives.
class TNMUDP : public QObject {
    Q_OBJECT

public:
    static constexpr int StoreSize = 2048; // longer datagrams are cut to this

    // Throws UDPSockError when no socket can be made. A port that cannot be bound (another
    // program holds it) is not fatal: sending still works, and CheckBound() tells why.
    // Port 0 binds any free port (tests).
    explicit TNMUDP(quint16 localPort, QObject *parent = nullptr);
    ~TNMUDP() override;

    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString &host) { m_remoteHost = host; }
    int RemotePort() const { return m_remotePort; }
    void setRemotePort(int port) { m_remotePort = port; }
    quint16 LocalPort() const { return m_localPort; }
    quint16 BoundPort() const; // 0 while not bound

    // Throws UDPSockError naming the port and the system's reason if the bind failed.
    void CheckBound() const;

    // The address the last datagram went to, if any went out.
    std::optional<IPv4> LastRemoteAddress() const { return m_lastRemote; }

    // Sends the bytes as one datagram to RemoteHost:RemotePort. Datagrams leave in the order
    // they were given: a dotted address goes out at once unless an earlier datagram still
    // waits; a host name is looked up afresh in the background, and the datagram leaves in its
    // turn once the answer comes, its failures then shown through the dispatch. Throws
    // UDPSockError for 0.0.0.0 or an empty host, and when the system refuses a send made now.
    void SendDatagram(const char *bytes, int length);

    // Whether datagrams given to SendDatagram still wait to go out; AllSent() follows when none
    // does any more.
    bool Sending() const;

    // The program is ending: datagrams whose address is known go out now, those still waiting
    // for a name's lookup are dropped and returned. Sending() is false after it.
    QList<SendQueue::Unsent> StopWaiting();

    // Copies the datagram just announced into buffer (at most length bytes) and sets length to
    // the number copied. Valid while OnDataReceived runs.
    void ReadDatagram(char *buffer, int &length) const;

signals:
    // One per arriving datagram; NumberBytes is at most StoreSize.
    void OnDataReceived(QObject *Sender, int NumberBytes, const QString &FromIP, int Port);
    void AllSent();

private:
    void readArrival();
    void sendTo(IPv4 address, quint16 port, const QByteArray &message);

    UdpSocket m_socket;
    int m_bindError = 0;
    quint16 m_localPort;
    QString m_remoteHost;
    int m_remotePort = 0;
    std::optional<IPv4> m_lastRemote;
    SendQueue *m_sends;
    QSocketNotifier *m_readable = nullptr;
    char m_store[StoreSize];
    int m_stored = 0;
};
