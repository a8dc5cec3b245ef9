#include "board/sendqueue.h"

#include "board/destination.h"
#include "board/dispatch.h"
#include "board/udpsockerror.h"

#include <iterator>

SendQueue::SendQueue(Sender send, QObject *parent, std::chrono::milliseconds lookupPatience)
    : QObject(parent), m_send(std::move(send)), m_hostLookup(new HostLookup(this, lookupPatience))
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
        m_waiting.append({0, destination.address, port, message});
        return;
    }
    int &lookup = m_lookups[host];
    if (lookup == 0)
        lookup = m_hostLookup->start(host);
    m_waiting.append({lookup, std::nullopt, port, message});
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

void SendQueue::sendReady()
{
    // A failure opens a box, and answers that come meanwhile run this again: each round takes
    // its command off the list before it is sent, so none goes twice.
    while (!m_waiting.isEmpty() && m_waiting.first().lookup == 0) {
        const Waiting next = m_waiting.takeFirst();
        Dispatch([&] {
            if (!next.address)
                throw UDPSockError(QStringLiteral("Host Lookup Canceled"));
            m_send(*next.address, next.port, next.message);
        });
    }
    if (m_waiting.isEmpty())
        emit drained();
}
