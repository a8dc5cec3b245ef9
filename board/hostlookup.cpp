#include "board/hostlookup.h"

#include <QUrl>

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <string>
#include <system_error>
#include <thread>

// What a lookup thread and the HostLookup it answers to share: the thread may outlive it.
struct HostLookup::Mailbox {
    std::mutex mutex;
    HostLookup *owner;
};

HostLookup::HostLookup(QObject *parent) : QObject(parent), m_mailbox(new Mailbox {{}, this}) { }

HostLookup::~HostLookup()
{
    // From here on no thread posts to us; what was posted already goes with this object.
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->owner = nullptr;
}

int HostLookup::start(const QString &name)
{
    const int id = ++m_nextId;
    try {
        std::thread([mailbox = m_mailbox, id, name] {
            const std::optional<IPv4> address = ResolveIPv4(name);
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (mailbox->owner)
                mailbox->owner->post(id, address);
        }).detach();
    } catch (const std::system_error &) {
        post(id, std::nullopt); // no thread to be had: the lookup fails like any other
    }
    return id;
}

void HostLookup::post(int id, std::optional<IPv4> address)
{
    QMetaObject::invokeMethod(
        this, [this, id, address] { emit answered(id, address); }, Qt::QueuedConnection);
}

std::optional<IPv4> ResolveIPv4(const QString &name)
{
    if (const std::optional<IPv4> dotted = ParseDottedIPv4(name.trimmed()))
        return dotted;
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty())
        return std::nullopt;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC; // asked for IPv4 only, the C library turns ::1 into 127.0.0.1
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *answer = nullptr;
    if (::getaddrinfo(ace.constData(), nullptr, &hints, &answer) != 0)
        return std::nullopt;
    const std::optional<IPv4> first = FirstIPv4(answer);
    ::freeaddrinfo(answer);
    return first;
}

std::optional<IPv4> FirstIPv4(const addrinfo *answer)
{
    for (const addrinfo *entry = answer; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr)
            return ntohl(reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr);
    }
    return std::nullopt;
}
