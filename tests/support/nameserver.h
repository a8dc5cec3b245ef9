// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// A DNS server for the test network's resolver (127.0.0.1 port 53), run on a thread of its own
// for as long as the object lives. It knows a few names and how each is to behave:
//   - answered: an A record at once;
//   - late: the first query of each type waits `delay` (a cold cache), later ones are answered
//     at once;
//   - dead: never answered.
// Any other name is answered "no such name". IPv6 (AAAA) queries get an empty answer. It keeps
// every question it was asked, so tests can tell what the resolver asked for.
class NameServer {
public:
    struct Question {
        QByteArray name;
        int type; // 1 = A, 28 = AAAA
    };

    NameServer();
    ~NameServer();
    NameServer(const NameServer &) = delete;
    NameServer &operator=(const NameServer &) = delete;

    bool isOpen() const { return m_socket >= 0; }
    void answer(const QByteArray &name, const char *address);
    void answerLate(const QByteArray &name, const char *address, std::chrono::milliseconds delay);
    void neverAnswer(const QByteArray &name);

    QList<Question> questions() const;
    int questionsFor(const QByteArray &name, int type) const;

private:
    struct Behaviour {
        quint32 address = 0; // network order
        bool dead = false;
        std::chrono::milliseconds delay {0};
        QList<int> typesSeen; // query types already asked once (for late names)
    };
    struct Due {
        std::chrono::steady_clock::time_point when;
        QByteArray reply;
        QByteArray to; // the client's sockaddr_in
    };

    void serve();
    void handle(const QByteArray &query, const QByteArray &from);

    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    mutable std::mutex m_mutex;
    QMap<QByteArray, Behaviour> m_names; // lower case
    QList<Question> m_questions;
    QList<Due> m_due;
    std::thread m_thread;
};
