// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "board/ipv4address.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The lookup itself, blocking: the first IPv4 address the system gives for name. A name in any
// script is looked up in its ASCII form.
std::optional<IPv4> ResolveIPv4(const QString &name);

// Looks host names up for the endpoint, in threads of their own, so the window stays live; each
// asks the system afresh: nothing is remembered, so a board whose name now leads elsewhere is
// found there at the next press.
//
// The system's resolver may hang far longer than anyone waits (dead name servers and a search
// domain). A lookup not answered within its patience, counted from when it starts, is given up
// as failed; its thread goes on until the C library returns. So that such threads neither pile
// up nor keep other names waiting:
//   - a name has at most one thread: a new lookup of a name whose thread is still out waits for
//     that thread's answer instead of starting another;
//   - there are at most MaxThreads threads, given-up ones included. Only when that many names
//     hang at once does a lookup wait for a thread, and then at most its patience: it fails if
//     none comes free by then.
class HostLookup : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxThreads = 4;
    static constexpr std::chrono::milliseconds DefaultPatience {30000};

    // The lookup itself, run on a thread of its own; blocking.
    using Resolver = std::function<std::optional<IPv4>(const QString &name)>;

    explicit HostLookup(QObject *parent = nullptr,
        std::chrono::milliseconds patience = DefaultPatience, Resolver resolve = ResolveIPv4);
    ~HostLookup() override; // answers still on their way are dropped

    // Starts looking name up and returns the lookup's id; answered() follows on this object's
    // thread, once per id, never from within start().
    int start(const QString &name);

signals:
    // address is empty when the name leads to no IPv4 address, or no answer came in time.
    void answered(int id, std::optional<IPv4> address);

private:
    struct Mailbox;
    void begin(int id, const QString &name);
    void startThread(const QString &name);
    void threadAnswered(const QString &name, std::optional<IPv4> address);
    void giveUp(int id);

    std::shared_ptr<Mailbox> m_mailbox;
    std::chrono::milliseconds m_patience;
    Resolver m_resolve;
    int m_nextId = 0;
    QHash<QString, QList<int>> m_threads; // a name's thread still out, and who waits for it
    QList<QPair<int, QString>> m_queued; // waiting for a thread, oldest first
    QSet<int> m_unanswered; // ids whose answered() is still to come
};
