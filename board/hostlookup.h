#pragma once

#include "board/ipv4address.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

struct addrinfo;

// Looks host names up for the endpoint. Each lookup runs in a thread of its own, so the window
// stays live and a second press does not wait for the first one's answer, and each asks the
// system afresh: nothing is remembered, so a board whose name now leads elsewhere is found
// there at the next press.
class HostLookup : public QObject {
    Q_OBJECT

public:
    explicit HostLookup(QObject *parent = nullptr);
    ~HostLookup() override; // answers still on their way are dropped

    // Starts looking name up and returns the lookup's id; answered() follows on this object's
    // thread, never from within start().
    int start(const QString &name);

signals:
    // address is empty when the name leads to no IPv4 address.
    void answered(int id, std::optional<IPv4> address);

private:
    struct Mailbox;
    void post(int id, std::optional<IPv4> address);

    std::shared_ptr<Mailbox> m_mailbox;
    int m_nextId = 0;
};

// The lookup itself, blocking: the first IPv4 address the system gives for name. Blanks around
// a dotted address are allowed, and a name in any script is looked up in its ASCII form.
std::optional<IPv4> ResolveIPv4(const QString &name);

// The first IPv4 address in a getaddrinfo answer, if any.
std::optional<IPv4> FirstIPv4(const addrinfo *answer);
