// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/hostlookup.h"

#include "board/udpsocket.h"

#include <QTimer>
#include <QUrl>

#include <mutex>
#include <system_error>
#include <thread>

// What a lookup thread and the HostLookup it answers to share: the thread may outlive it.
struct HostLookup::Mailbox {
    std::mutex mutex;
    HostLookup *owner;
};

HostLookup::HostLookup(QObject *parent, std::chrono::milliseconds patience, Resolver resolve)
    : QObject(parent), m_mailbox(new Mailbox {{}, this}), m_patience(patience),
      m_resolve(std::move(resolve))
{
}

HostLookup::~HostLookup()
{
    // From here on no thread posts to us; what was posted already goes with this object.
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->owner = nullptr;
}

int HostLookup::start(const QString &name)
{
    const int id = ++m_nextId;
    m_unanswered.insert(id);
    if (m_threads.contains(name) || m_threads.size() < MaxThreads) {
        begin(id, name);
    } else {
        m_queued.append({id, name});
        QTimer::singleShot(m_patience, this, [this, id] {
            if (m_queued.removeIf([id](const QPair<int, QString> &q) { return q.first == id; }))
                giveUp(id);
        });
    }
    return id;
}

void HostLookup::begin(int id, const QString &name)
{
    if (!m_threads.contains(name))
        startThread(name);
    m_threads[name].append(id);
    QTimer::singleShot(m_patience, this, [this, id] { giveUp(id); });
}

void HostLookup::startThread(const QString &name)
{
    m_threads.insert(name, {});
    try {
        std::thread([mailbox = m_mailbox, resolve = m_resolve, name] {
            const std::optional<IPv4> address = resolve(name);
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (HostLookup *owner = mailbox->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, name, address] { owner->threadAnswered(name, address); },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the lookup fails like any other, after start() returned.
        QMetaObject::invokeMethod(
            this, [this, name] { threadAnswered(name, std::nullopt); }, Qt::QueuedConnection);
    }
}

void HostLookup::threadAnswered(const QString &name, std::optional<IPv4> address)
{
    const QList<int> waiting = m_threads.take(name);
    // A thread is free: lookups that waited for one start, oldest first.
    while (!m_queued.isEmpty() && m_threads.size() < MaxThreads) {
        const auto [id, queuedName] = m_queued.takeFirst();
        begin(id, queuedName);
    }
    for (const int id : waiting) {
        if (m_unanswered.remove(id))
            emit answered(id, address);
    }
}

void HostLookup::giveUp(int id)
{
    if (m_unanswered.remove(id))
        emit answered(id, std::nullopt);
}

std::optional<IPv4> ResolveIPv4(const QString &name)
{
    if (const std::optional<IPv4> dotted = ParseDottedIPv4(name))
        return dotted;
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty())
        return std::nullopt;
    return UdpSocket::LookUp(ace);
}
