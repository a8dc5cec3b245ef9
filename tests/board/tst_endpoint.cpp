// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The UDP endpoint on the system's own sockets, with nothing but endpoints on loopback: the same
// test runs on Linux and, built for Windows, under Wine. Port 7777 is the board's here, so it
// runs in a network of its own.
#include "../support/deadline.h" // by path: the Windows build of this test has no support folder
#include "board/commands.h"
#include "board/sendcommand.h"
#include "board/tnmudp.h"
#include "board/udpsockerror.h"
#include "board/udpsocket.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
struct Arrival {
    QByteArray bytes;
    QString fromIP;
    int port = 0;
};

// What an endpoint receives, datagram by datagram.
class Listener {
public:
    explicit Listener(TNMUDP &endpoint)
    {
        QObject::connect(&endpoint, &TNMUDP::OnDataReceived, &endpoint,
            [this, &endpoint](QObject *, int numberBytes, const QString &fromIP, int port) {
                QByteArray bytes(numberBytes, '\0');
                int length = numberBytes;
                endpoint.ReadDatagram(bytes.data(), length);
                bytes.truncate(length);
                m_arrivals.append({bytes, fromIP, port});
            });
    }
    // The next datagram, waited for a generous while; nothing if none came.
    std::optional<Arrival> next()
    {
        if (!QTest::qWaitFor([this] { return !m_arrivals.isEmpty(); }, 10000))
            return std::nullopt;
        return m_arrivals.takeFirst();
    }
    bool quiet(int ms)
    {
        QTest::qWait(ms);
        return m_arrivals.isEmpty();
    }

private:
    QList<Arrival> m_arrivals;
};
} // namespace

class TestEndpoint : public QObject {
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("address");
        QTest::newRow("RELE1ON") << QByteArray(Command::Relay1On) << "127.0.0.1";
        QTest::newRow("RELE1OFF") << QByteArray(Command::Relay1Off) << "127.0.0.1";
        QTest::newRow("RELE2ON") << QByteArray(Command::Relay2On) << "127.0.0.1";
        QTest::newRow("RELE2OFF") << QByteArray(Command::Relay2Off) << "127.0.0.1";
        QTest::newRow("GET TEMP") << QByteArray(Command::GetAll) << "127.0.0.1";
        QTest::newRow("by name") << QByteArray(Command::GetAll) << "localhost";
    }
    // A command goes out as one datagram of its bytes and CR, from the endpoint's port to the
    // board's; the board's answer comes back to the endpoint, named by address and port.
    void commands()
    {
        QFETCH(QByteArray, command);
        QFETCH(QString, address);
        TNMUDP board {quint16(BoardPort)};
        TNMUDP panel(0);
        QVERIFY(board.BoundPort() == BoardPort && panel.BoundPort() != 0);
        Listener atBoard(board), atPanel(panel);
        SendCommand(command, address, panel);
        const auto got = atBoard.next();
        QVERIFY(got);
        QCOMPARE(got->bytes, command + '\r');
        QCOMPARE(got->fromIP, QStringLiteral("127.0.0.1"));
        QCOMPARE(got->port, int(panel.BoundPort()));
        QVERIFY(atBoard.quiet(200));

        board.setRemoteHost(got->fromIP);
        board.setRemotePort(got->port);
        board.SendDatagram("RELAY 1 ON\r\n", 12);
        const auto reply = atPanel.next();
        QVERIFY(reply);
        QCOMPARE(reply->bytes, QByteArray("RELAY 1 ON\r\n"));
        QCOMPARE(reply->port, BoardPort);
    }

    // A datagram longer than the store is cut to its first 2,048 bytes; the next one arrives
    // whole, nothing of the long one's rest in it.
    void longDatagram()
    {
        TNMUDP sender(0), receiver(0);
        Listener arrivals(receiver);
        sender.setRemoteHost(QStringLiteral("127.0.0.1"));
        sender.setRemotePort(receiver.BoundPort());
        QByteArray longOne(3000, 'x');
        for (int i = 0; i < longOne.size(); ++i)
            longOne[i] = char('a' + i % 26);
        sender.SendDatagram(longOne.constData(), int(longOne.size()));
        sender.SendDatagram("short", 5);
        const auto first = arrivals.next();
        QVERIFY(first);
        QCOMPARE(first->bytes, longOne.left(TNMUDP::StoreSize));
        const auto second = arrivals.next();
        QVERIFY(second);
        QCOMPARE(second->bytes, QByteArray("short"));
    }

    void readDatagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("asked"); // the length given to ReadDatagram
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("one byte") << QByteArray("7") << 1 << QByteArray("7");
        QTest::newRow("one byte of five") << QByteArray("T=21\n") << 1 << QByteArray("T");
        QTest::newRow("two bytes") << QByteArray("OK") << 2 << QByteArray("OK");
        QTest::newRow("more asked than came") << QByteArray("OK") << 16 << QByteArray("OK");
        QTest::newRow("empty") << QByteArray() << 16 << QByteArray();
        QTest::newRow("none asked") << QByteArray("OK") << 0 << QByteArray();
    }
    // The reader's buffer holds the datagram's bytes, as many as it was told, and nothing is
    // written past them: the window reads into a buffer it has not cleared and shows it.
    void readDatagram()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(int, asked);
        QFETCH(QByteArray, read);
        TNMUDP sender(0), receiver(0);
        constexpr char unwritten = '\xa5'; // in none of the datagrams
        QByteArray buffer;
        int length = -1;
        connect(
            &receiver, &TNMUDP::OnDataReceived, this, [&](QObject *, int, const QString &, int) {
                buffer = QByteArray(32, unwritten);
                length = asked;
                receiver.ReadDatagram(buffer.data(), length);
            });
        sender.setRemoteHost(QStringLiteral("127.0.0.1"));
        sender.setRemotePort(receiver.BoundPort());
        sender.SendDatagram(datagram.constData(), int(datagram.size()));
        QVERIFY(QTest::qWaitFor([&] { return length >= 0; }, WaitDeadlineMs));
        QCOMPARE(length, int(read.size()));
        QCOMPARE(buffer, read + QByteArray(buffer.size() - read.size(), unwritten));
    }

    // A port another socket holds is a conflict, reported with the system's reason; the
    // endpoint still sends. What this cannot show: on Windows a socket that asks to share the
    // port (SO_REUSEADDR) could take it from a holder that does not hold it exclusively
    // (SO_EXCLUSIVEADDRUSE). Neither socket here asks to share, and Wine refuses such a sharer
    // whether the holder is exclusive or not, so this passes without exclusive use too.
    void portTaken()
    {
        TNMUDP holder(0);
        TNMUDP second(holder.BoundPort());
        QCOMPARE(second.BoundPort(), quint16(0));
        try {
            second.CheckBound();
            QFAIL("no error for a port in use");
        } catch (const UDPSockError &e) {
            const QString start
                = QStringLiteral("Cannot listen on local port %1: ").arg(holder.BoundPort());
            QVERIFY2(e.Message().startsWith(start), qPrintable(e.Message()));
            const QString reason = e.Message().mid(start.size()).section(QLatin1Char('.'), 0, 0);
            QVERIFY2(!reason.trimmed().isEmpty(), qPrintable(e.Message()));
        }
        Listener arrivals(holder);
        second.setRemoteHost(QStringLiteral("127.0.0.1"));
        second.setRemotePort(holder.BoundPort());
        second.SendDatagram("!GetAll\r", 8);
        QVERIFY(arrivals.next());
    }

    // A datagram to a port where nobody listens draws a "port unreachable" answer; the
    // endpoint goes on receiving what comes after it. What this cannot show: Windows would
    // report that answer as an error on the socket's receives (WSAECONNRESET) unless told not
    // to (SIO_UDP_CONNRESET); Linux, and Wine on it, never report it on a socket that is not
    // connected, so here this passes without that too.
    void receivesAfterUnreachable()
    {
        quint16 closedPort = 0;
        {
            TNMUDP gone(0);
            closedPort = gone.BoundPort();
        }
        TNMUDP panel(0), board(0);
        Listener arrivals(panel);
        panel.setRemoteHost(QStringLiteral("127.0.0.1"));
        panel.setRemotePort(closedPort);
        panel.SendDatagram("!GetAll\r", 8);
        panel.SendDatagram("!GetAll\r", 8);
        board.setRemoteHost(QStringLiteral("127.0.0.1"));
        board.setRemotePort(panel.BoundPort());
        board.SendDatagram("T=21", 4);
        const auto got = arrivals.next();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("T=21"));
    }

    // The socket never waits: a receive with nothing queued returns at once with nothing. The
    // endpoint reads only when told a datagram is there, but a socket that waited would freeze
    // the window on a false alarm. A receive that waits is woken by a datagram, so that the
    // test fails rather than hangs.
    void receiveNeverWaits()
    {
        UdpSocket socket;
        QVERIFY(socket.isOpen());
        QVERIFY(socket.bind(0));
        std::atomic<qint64> received {-2};
        const std::unique_ptr<QThread> receiver(QThread::create([&socket, &received] {
            char buffer[16];
            IPv4 from = 0;
            quint16 fromPort = 0;
            received = socket.receiveFrom(buffer, sizeof buffer, &from, &fromPort);
        }));
        receiver->start();
        const bool returned = receiver->wait(QDeadlineTimer(10000));
        if (!returned) {
            UdpSocket waker;
            waker.sendTo(0x7F000001, socket.localPort(), "wake up");
            receiver->wait();
        }
        QVERIFY2(returned, "a receive with nothing queued waited for a datagram");
        QCOMPARE(received.load(), qint64(-1));
    }

    // 0.0.0.0 is no board: the send is refused with the endpoint's own words.
    void nullAddress()
    {
        TNMUDP panel(0);
        try {
            SendCommand(Command::GetAll, QStringLiteral("0.0.0.0"), panel);
            QFAIL("0.0.0.0 accepted");
        } catch (const UDPSockError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Null Remote Address"));
        }
    }
};

QTEST_GUILESS_MAIN(TestEndpoint)
#include "tst_endpoint.moc"
