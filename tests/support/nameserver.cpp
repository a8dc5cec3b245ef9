// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "nameserver.h"

#include "peer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int TypeA = 1;

quint16 read16(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

void append16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8)).append(char(value & 0xff));
}
} // namespace

NameServer::NameServer()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = SocketAddress("127.0.0.1", 53);
    if (m_socket >= 0
        && ::bind(m_socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_socket < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread(&NameServer::serve, this);
}

NameServer::~NameServer()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        if (::write(m_wake[1], &stop, 1) != 1)
            std::abort();
        m_thread.join();
    }
    for (const int fd : {m_socket, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void NameServer::answer(const QByteArray &name, const char *address)
{
    answerLate(name, address, std::chrono::milliseconds(0));
}

void NameServer::answerLate(
    const QByteArray &name, const char *address, std::chrono::milliseconds delay)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    Behaviour &behaviour = m_names[name.toLower()];
    behaviour.address = SocketAddress(address, 0).sin_addr.s_addr;
    behaviour.delay = delay;
}

void NameServer::neverAnswer(const QByteArray &name)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_names[name.toLower()].dead = true;
}

QList<NameServer::Question> NameServer::questions() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_questions;
}

int NameServer::questionsFor(const QByteArray &name, int type) const
{
    int count = 0;
    for (const Question &question : questions())
        count += question.name == name.toLower() && question.type == type;
    return count;
}

void NameServer::serve()
{
    while (true) {
        int waitMs = -1;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto now = std::chrono::steady_clock::now();
            for (int i = 0; i < m_due.size();) {
                if (m_due[i].when <= now) {
                    const Due due = m_due.takeAt(i);
                    ::sendto(m_socket, due.reply.constData(), size_t(due.reply.size()), 0,
                        reinterpret_cast<const sockaddr *>(due.to.constData()),
                        socklen_t(due.to.size()));
                    continue;
                }
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_due[i].when - now);
                waitMs = waitMs < 0 ? int(left.count()) : qMin(waitMs, int(left.count()));
                ++i;
            }
        }
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(ready, 2, waitMs) < 0)
            continue;
        if (ready[1].revents)
            return;
        if (ready[0].revents & POLLIN) {
            char bytes[512];
            sockaddr_in from {};
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(
                m_socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n > 0) {
                handle(QByteArray(bytes, int(n)),
                    QByteArray(reinterpret_cast<const char *>(&from), int(fromSize)));
            }
        }
    }
}

void NameServer::handle(const QByteArray &query, const QByteArray &from)
{
    // Header (12 bytes), then one question: labels, type, class.
    if (query.size() < 12 || read16(query, 4) != 1)
        return;
    QByteArray name;
    int at = 12;
    while (at < query.size() && query[at] != 0) {
        const int length = quint8(query[at]);
        if (length > 63 || at + 1 + length > query.size())
            return;
        if (!name.isEmpty())
            name += '.';
        name += query.mid(at + 1, length).toLower();
        at += 1 + length;
    }
    if (at + 5 > query.size())
        return;
    const int questionEnd = at + 5;
    const int type = read16(query, at + 1);

    const std::lock_guard<std::mutex> lock(m_mutex);
    m_questions.append({name, type});
    const auto known = m_names.find(name);
    if (known != m_names.end() && known->dead)
        return;

    QByteArray reply = query.left(questionEnd);
    const bool found = known != m_names.end();
    const bool withAddress = found && type == TypeA;
    // QR, the query's opcode and RD, AA, RA; NOERROR or NXDOMAIN.
    reply[2] = char(0x80 | (quint8(query[2]) & 0x79) | 0x04);
    reply[3] = char(0x80 | (found ? 0 : 3));
    reply[6] = 0;
    reply[7] = char(withAddress ? 1 : 0);
    reply[8] = reply[9] = reply[10] = reply[11] = 0;
    if (withAddress) {
        append16(reply, 0xc00c); // the name, as in the question
        append16(reply, TypeA);
        append16(reply, 1); // IN
        reply.append(4, '\0'); // TTL 0: nothing to be cached
        append16(reply, 4);
        reply.append(reinterpret_cast<const char *>(&known->address), 4);
    }

    auto when = std::chrono::steady_clock::now();
    if (found && known->delay.count() > 0 && !known->typesSeen.contains(type)) {
        known->typesSeen.append(type);
        when += known->delay;
    }
    m_due.append({when, reply, from}); // sent by the serving loop, which runs this
}
