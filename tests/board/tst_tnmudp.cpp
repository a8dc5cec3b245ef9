// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The program's UDP endpoint (TNMUDP) on a free port, with loopback peers: every datagram that
// arrives announced, a port held by another program, no socket to be had, and an endpoint gone
// while its lookup waits.
#include "board/commands.h"
#include "board/sendcommand.h"
#include "board/tnmudp.h"
#include "board/udpsockerror.h"
#include "deadline.h"
#include "peer.h"
#include "press.h"

#include <QTest>

#include <memory>

class TestTNMUDP : public QObject {
    Q_OBJECT

private:
    QStringList m_shown; // what the failure display was given

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        KeepShownFailures(m_shown);
    }
    void init() { m_shown.clear(); }

    // An endpoint destroyed while its lookup waits: the answer is dropped, nothing is sent.
    void endpointGoneBeforeLookupAnswers()
    {
        qputenv("VARNEX_SLOW_NAME", "slow-board.test");
        qputenv("VARNEX_SLOW_MS", "300");
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        auto endpoint = std::make_unique<TNMUDP>(0);
        Press(Command::Relay1On, QStringLiteral("slow-board.test"), *endpoint);
        endpoint.reset();
        QVERIFY(!board.receive(900));
        QVERIFY(m_shown.isEmpty());
    }

    void arrivals_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("numberBytes");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 1 << 1;
        QTest::newRow("full store") << 2048 << 2048;
        QTest::newRow("one over") << 2049 << 2048;
        QTest::newRow("twice the store") << 4096 << 2048;
    }

    // Every datagram is announced once, with its sender; longer ones keep their first 2048 bytes.
    void arrivals()
    {
        QFETCH(int, size);
        QFETCH(int, numberBytes);
        TNMUDP endpoint(0);
        QByteArray sent(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            sent[i] = char('a' + i % 26);
        QByteArray read;
        QList<QVariantList> events;
        connect(&endpoint, &TNMUDP::OnDataReceived, this,
            [&](QObject *sender, int n, const QString &fromIP, int port) {
                events << QVariantList {QVariant::fromValue(sender), n, fromIP, port};
                read = QByteArray(n, Qt::Uninitialized);
                int length = n;
                endpoint.ReadDatagram(read.data(), length);
                read.truncate(length);
            });
        Peer board(Peer::PanelSide, "127.0.0.1", 0);
        board.sendTo("127.0.0.1", endpoint.BoundPort(), sent);
        board.sendTo("127.0.0.1", endpoint.BoundPort(), "after");
        QVERIFY(QTest::qWaitFor([&] { return events.size() == 2; }, WaitDeadlineMs));
        QCOMPARE(events[0][0].value<QObject *>(), &endpoint);
        QCOMPARE(events[0][1].toInt(), numberBytes);
        QCOMPARE(events[0][2].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(events[0][3].toInt(), int(board.port()));
        QCOMPARE(read, QByteArray("after"));
        QCOMPARE(events[1][1].toInt(), 5);
    }

    // A port held by another program does not stop the endpoint: it says why, and still sends.
    void portTaken()
    {
        Peer holder(Peer::PanelSide, "0.0.0.0", 0);
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        TNMUDP endpoint(holder.port());
        QCOMPARE(endpoint.BoundPort(), quint16(0));
        try {
            endpoint.CheckBound();
            QFAIL("no error for a port in use");
        } catch (const UDPSockError &e) {
            QCOMPARE(e.Message(),
                QStringLiteral("Cannot listen on local port %1: Address already in use. "
                               "Commands still go out, from a port the system picks; replies "
                               "the board sends to port %1 cannot arrive until the panel is "
                               "restarted, while replies to the port a command came from "
                               "still show")
                    .arg(holder.port()));
        }
        SendCommand(Command::GetAll, QStringLiteral("127.0.0.1"), endpoint);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!GetAll\r"));
    }

    void socketCannotBeMade()
    {
        qputenv("VARNEX_FAIL_UDP_SOCKET", "97");
        try {
            TNMUDP endpoint(0);
            qunsetenv("VARNEX_FAIL_UDP_SOCKET");
            QFAIL("no error without a socket");
        } catch (const UDPSockError &e) {
            qunsetenv("VARNEX_FAIL_UDP_SOCKET");
            QCOMPARE(e.Message(), QStringLiteral("Unknown Error No. 97"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTNMUDP)
#include "tst_tnmudp.moc"
