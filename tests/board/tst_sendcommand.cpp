// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// One command sent to the board (SendCommand) through an endpoint on a free port, to loopback
// peers: its bytes on the wire, the address forms the field may hold, and the presses that fail.
#include "board/commands.h"
#include "board/sendcommand.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "peer.h"
#include "press.h"

#include <QTest>

class TestSendCommand : public QObject {
    Q_OBJECT

private:
    QStringList m_shown; // what the failure display was given

    bool waitForFailure()
    {
        return QTest::qWaitFor([&] { return !m_shown.isEmpty(); }, WaitDeadlineMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        KeepShownFailures(m_shown);
    }
    void init() { m_shown.clear(); }

    void commandDatagrams_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("RELE1ON") << QByteArray(Command::Relay1On)
                                 << QByteArray::fromHex("21 53 65 74 52 31 5F 31 0D");
        QTest::newRow("RELE1OFF") << QByteArray(Command::Relay1Off) << QByteArray("!SetR0_1\r");
        QTest::newRow("RELE2ON") << QByteArray(Command::Relay2On) << QByteArray("!SetR1_2\r");
        QTest::newRow("RELE2OFF") << QByteArray(Command::Relay2Off) << QByteArray("!SetR0_2\r");
        QTest::newRow("GET TEMP") << QByteArray(Command::GetAll)
                                  << QByteArray::fromHex("21 47 65 74 41 6C 6C 0D");
    }

    // Each press is exactly one datagram of the command and CR, from the endpoint's own port
    // to port 7777; a second press is a second datagram, nothing merged or held back.
    void commandDatagrams()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, wire);
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        QVERIFY(board.isOpen());
        TNMUDP endpoint(0);
        QVERIFY(endpoint.BoundPort() != 0);

        for (int press = 0; press < 2; ++press) {
            SendCommand(command, QStringLiteral("127.0.0.1"), endpoint);
            const auto got = board.receive();
            QVERIFY(got);
            QCOMPARE(got->bytes, wire);
            QCOMPARE(got->fromPort, endpoint.BoundPort());
        }
        QVERIFY(!board.receive(200));
        QCOMPARE(endpoint.RemotePort(), 7777);
    }

    void addressForms_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("dotted") << "127.0.0.1";
        QTest::newRow("short dotted") << "127.1";
        QTest::newRow("host name") << "localhost";
        QTest::newRow("dotted between blanks and tabs") << "\t 127.0.0.1 ";
        QTest::newRow("host name between blanks and tabs") << " localhost\t";
    }

    void addressForms()
    {
        QFETCH(QString, address);
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        TNMUDP endpoint(0);
        Press(Command::Relay2On, address, endpoint);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_2\r"));
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(endpoint.LastRemoteAddress(), std::optional<IPv4>(0x7f000001));
    }

    void failedPresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Null Remote Address";
        QTest::newRow("0.0.0.0") << "0.0.0.0"
                                 << "Null Remote Address";
        QTest::newRow("0") << "0"
                           << "Null Remote Address";
        QTest::newRow("blanks and tabs only") << " \t "
                                              << "Null Remote Address";
        QTest::newRow("unknown name") << "no-such-board.invalid"
                                      << "Host Lookup Canceled";
        QTest::newRow("blank inside a name") << "local host"
                                             << "Host Lookup Canceled";
        QTest::newRow("no route") << "10.9.9.9"
                                  << "Cannot send to 10.9.9.9 port 7777: Network is unreachable";
    }

    // A failed press shows one failure, sends nothing, and the next press works.
    void failedPresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        TNMUDP endpoint(0);
        Press(Command::Relay1On, address, endpoint);
        QVERIFY(waitForFailure());
        QCOMPARE(m_shown, QStringList {message});
        QVERIFY(!board.receive(300));
        QVERIFY(!endpoint.LastRemoteAddress());

        Press(Command::Relay1Off, QStringLiteral("127.0.0.1"), endpoint);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR0_1\r"));
        QCOMPARE(m_shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSendCommand)
#include "tst_sendcommand.moc"
