#pragma once

#include "board/ipv4address.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct addrinfo;

// Looks host names up for the endpoint, in threads of their own, so the window stays live; each
// asks the system afresh: nothing is remembered, so a board whose name now leads elsewhere is
// found there at the next press.
//
// A resolver that never answers must not cost a thread per press: at most MaxThreads lookups run
// at once, later ones wait their turn. And it must not hold commands back for ever: a lookup not
// answered within its patience is given up as failed (its thread, stuck in the C library, still
// counts until it returns).
class HostLookup : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxThreads = 2;
    static constexpr std::chrono::milliseconds DefaultPatience {30000};

    explicit HostLookup(
        QObject *parent = nullptr, std::chrono::milliseconds patience = DefaultPatience);
    ~HostLookup() override; // answers still on their way are dropped

    // Starts looking name up and returns the lookup's id; answered() follows on this object's
    // thread, once per id, never from within start().
    int start(const QString &name);

signals:
    // address is empty when the name leads to no IPv4 address, or no answer came in time.
    void answered(int id, std::optional<IPv4> address);

private:
    struct Mailbox;
    void runNext();
    void threadAnswered(int id, std::optional<IPv4> address);
    void giveUp(int id);

    std::shared_ptr<Mailbox> m_mailbox;
    std::chrono::milliseconds m_patience;
    int m_nextId = 0;
    int m_running = 0; // threads not yet returned, given-up ones included
    QList<QPair<int, QString>> m_queued; // waiting for a thread, oldest first
    QSet<int> m_unanswered; // ids whose answered() is still to come
};

// The lookup itself, blocking: the first IPv4 address the system gives for name. Blanks around
// a dotted address are allowed, and a name in any script is looked up in its ASCII form.
std::optional<IPv4> ResolveIPv4(const QString &name);

// The first IPv4 address in a getaddrinfo answer, if any.
std::optional<IPv4> FirstIPv4(const addrinfo *answer);
