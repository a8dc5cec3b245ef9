// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/hostlookup.h"
#include "board/ipv4address.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The commands pressed and not yet sent, in the order they were pressed. A command for a host
// name waits for its lookup, and every command pressed after it waits behind it, whatever its
// address: the board must get them in the order the user pressed them. Commands that wait for
// the same name share one lookup and its answer.
class SendQueue : public QObject {
    Q_OBJECT

public:
    // Sends one datagram; throws UDPSockError when it cannot (address 0.0.0.0, send refused).
    using Sender = std::function<void(IPv4 address, quint16 port, const QByteArray &message)>;

    explicit SendQueue(Sender send, QObject *parent = nullptr,
        std::chrono::milliseconds lookupPatience = HostLookup::DefaultPatience,
        HostLookup::Resolver resolve = ResolveIPv4);

    // host is taken without blanks and tabs at its ends. A written-out address with nothing
    // waiting ahead goes out now, and its failure is thrown here; anything else leaves in turn,
    // its failure shown through the dispatch.
    void push(const QString &host, quint16 port, const QByteArray &message);

    bool isEmpty() const { return m_waiting.isEmpty(); }

    // A command dropped by stopWaiting(): its name was still being looked up.
    struct Unsent {
        QString host;
        quint16 port;
        QByteArray message;
    };

    // The program is ending and waits for no lookup: every command whose address is known goes
    // out now, in turn, its failure shown through the dispatch; those still waiting for a lookup
    // are dropped and returned, oldest first. Answers that come later find nothing to send.
    QList<Unsent> stopWaiting();

signals:
    // Every command pressed so far has gone out or failed.
    void drained();

private:
    struct Waiting {
        int lookup; // 0 once the address is known or the lookup failed
        QString host; // the name looked up, for the log if it is dropped
        std::optional<IPv4> address;
        quint16 port;
        QByteArray message;
    };

    void lookedUp(int lookup, std::optional<IPv4> address);
    void sendReady();

    Sender m_send;
    HostLookup *m_hostLookup;
    QList<Waiting> m_waiting; // oldest first
    QHash<QString, int> m_lookups; // the lookup a name's commands wait for
};
