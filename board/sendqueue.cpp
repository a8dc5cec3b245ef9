// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/sendqueue.h"

#include "board/destination.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/udpsockerror.h"

#include <QStringList>

#include <exception>
#include <iterator>
#include <vector>

namespace {
// What the user reads of a failure: an Exception's message; anything else has none.
QString messageOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception &exception) {
        return exception.Message();
    } catch (...) {
        return {};
    }
}
} // namespace

SendQueue::SendQueue(Sender send, QObject *parent, std::chrono::milliseconds lookupPatience,
    HostLookup::Resolver resolve)
    : QObject(parent), m_send(std::move(send)),
      m_hostLookup(new HostLookup(this, lookupPatience, std::move(resolve)))
{
    connect(m_hostLookup, &HostLookup::answered, this, &SendQueue::lookedUp);
}

void SendQueue::push(const QString &host, quint16 port, const QByteArray &message)
{
    const Destination destination = DestinationOf(host);
    // A null address fails at once, whatever waits: nothing would ever go out for it. Its
    // address is 0, which the sender refuses with the endpoint's own message.
    if (destination.kind == Destination::NullAddress
        || (destination.kind == Destination::Dotted && m_waiting.isEmpty())) {
        m_send(destination.address, port, message);
        return;
    }
    if (destination.kind == Destination::Dotted) {
        m_waiting.append({0, {}, destination.address, port, message});
        return;
    }
    int &lookup = m_lookups[destination.name];
    if (lookup == 0)
        lookup = m_hostLookup->start(destination.name);
    m_waiting.append({lookup, destination.name, std::nullopt, port, message});
}

void SendQueue::lookedUp(int lookup, std::optional<IPv4> address)
{
    for (auto name = m_lookups.begin(); name != m_lookups.end();)
        name = name.value() == lookup ? m_lookups.erase(name) : std::next(name);
    for (Waiting &waiting : m_waiting) {
        if (waiting.lookup == lookup) {
            waiting.lookup = 0;
            waiting.address = address;
        }
    }
    sendReady();
}

QList<SendQueue::Unsent> SendQueue::stopWaiting()
{
    QList<Unsent> unsent;
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        if (waiting->lookup == 0) {
            ++waiting;
            continue;
        }
        unsent.append({waiting->host, waiting->port, waiting->message});
        waiting = m_waiting.erase(waiting);
    }
    m_lookups.clear();
    sendReady();
    return unsent;
}

void SendQueue::sendReady()
{
    // Every command that can go now goes before any failure is shown: a box runs an event loop
    // of its own, in which answers keep coming. A failure's message is shown once per round, so
    // twenty presses that shared one failed lookup give one box.
    QStringList messages;
    std::vector<std::exception_ptr> failures;
    while (!m_waiting.isEmpty() && m_waiting.first().lookup == 0) {
        const Waiting next = m_waiting.takeFirst();
        try {
            if (!next.address)
                throw UDPSockError(QStringLiteral("Host Lookup Canceled"));
            m_send(*next.address, next.port, next.message);
        } catch (...) {
            // Whatever it is, it must not unwind through Qt's frames; ShowFailure tells.
            const QString message = messageOf(std::current_exception());
            if (!messages.contains(message)) {
                messages << message;
                failures.push_back(std::current_exception());
            }
        }
    }
    for (const std::exception_ptr &failure : failures)
        ShowFailure(failure, true);
    if (m_waiting.isEmpty())
        emit drained();
}
