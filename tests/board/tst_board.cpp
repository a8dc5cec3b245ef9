// The board link on its own, without any window: an endpoint on a free port and loopback peers.
#include "board/commands.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/replies.h"
#include "board/sendcommand.h"
#include "board/sendqueue.h"
#include "board/tnmudp.h"
#include "board/udpsockerror.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

class TestBoard : public QObject {
    Q_OBJECT

private:
    QStringList m_shown; // what the failure display was given

    // Sends a command the way a click does: failures, now or after a lookup, are shown.
    void press(const char *command, const QString &address, TNMUDP &endpoint)
    {
        Dispatch([&] { SendCommand(command, address, endpoint); });
    }
    bool waitForFailure()
    {
        return QTest::qWaitFor([&] { return !m_shown.isEmpty(); }, WaitDeadlineMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        SetFailureDisplay([this](const Exception &e) { m_shown << e.Message(); });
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
        press(Command::Relay2On, address, endpoint);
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
        press(Command::Relay1On, address, endpoint);
        QVERIFY(waitForFailure());
        QCOMPARE(m_shown, QStringList {message});
        QVERIFY(!board.receive(300));
        QVERIFY(!endpoint.LastRemoteAddress());

        press(Command::Relay1Off, QStringLiteral("127.0.0.1"), endpoint);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR0_1\r"));
        QCOMPARE(m_shown.size(), 1);
    }

    void pressOrder_data()
    {
        QTest::addColumn<QStringList>("addresses"); // one press each, a quarter second apart
        QTest::addColumn<QByteArray>("lateName"); // the name server answers its first query late
        QTest::newRow("late name, then dotted")
            << QStringList {"late.test", "127.0.0.1"} << QByteArray("late.test");
        QTest::newRow("late name twice")
            << QStringList {"late.test", "late.test"} << QByteArray("late.test");
        QTest::newRow("two names, the first late")
            << QStringList {"late.test", "quick.test", "127.0.0.1"} << QByteArray("late.test");
        QTest::newRow("dotted, late name, dotted")
            << QStringList {"127.0.0.1", "late.test", "127.0.0.1"} << QByteArray("late.test");
    }
    // Commands reach the board in the order pressed, whatever their lookups' timing: a name
    // that a cold cache answers late is not overtaken by a later press.
    void pressOrder()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArray, lateName);
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate(lateName, "127.0.0.1", std::chrono::milliseconds(1200));
        names.answer("quick.test", "127.0.0.1");
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        TNMUDP endpoint(0);
        const char *commands[]
            = {Command::Relay1On, Command::Relay1Off, Command::Relay2On, Command::Relay2Off};
        for (int i = 0; i < addresses.size(); ++i) {
            if (i > 0)
                QTest::qWait(250); // the user's pace: the late answer is still out
            press(commands[i], addresses[i], endpoint);
        }
        for (int i = 0; i < addresses.size(); ++i) {
            const auto got = board.receive();
            QVERIFY2(got, qPrintable(QStringLiteral("command %1 did not arrive").arg(i + 1)));
            QCOMPARE(got->bytes, QByteArray(commands[i]) + '\r');
        }
        QVERIFY(!board.receive(300));
        QVERIFY(m_shown.isEmpty());
    }

    // Presses that wait for the same name share its one lookup, which asks only for IPv4: the
    // test network has no IPv6 but loopback, so no IPv6 answer is waited for.
    void oneLookupPerWaitingName()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("late.test", "127.0.0.1", std::chrono::milliseconds(800));
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        TNMUDP endpoint(0);
        for (int i = 0; i < 3; ++i)
            press(Command::Relay1On, QStringLiteral("late.test"), endpoint);
        for (int i = 0; i < 3; ++i)
            QVERIFY(board.receive());
        QCOMPARE(names.questionsFor("late.test", 1), 1);
        QCOMPARE(names.questionsFor("late.test", 28), 0);
    }

    // A resolver that never answers: presses for twenty names add at most MaxThreads threads; each
    // lookup is given up after its patience, the presses fail, and the command pressed after
    // them goes out.
    void deadResolver()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        QStringList sent;
        SendQueue queue(
            [&](IPv4 address, quint16, const QByteArray &message) {
                sent << FormatIPv4(address) + ' ' + message;
            },
            nullptr, std::chrono::milliseconds(500));
        const int threadsBefore = Threads();
        int mostThreads = threadsBefore;
        for (int i = 0; i < 20; ++i) {
            const QByteArray name = "dead" + QByteArray::number(i) + ".test";
            names.neverAnswer(name);
            Dispatch([&] { queue.push(QString::fromLatin1(name), 7777, "!SetR1_1\r"); });
            mostThreads = qMax(mostThreads, Threads());
        }
        Dispatch([&] { queue.push(QStringLiteral("192.0.2.9"), 7777, "!SetR0_1\r"); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                mostThreads = qMax(mostThreads, Threads());
                return !sent.isEmpty();
            },
            20000));
        QCOMPARE(sent, QStringList {"192.0.2.9 !SetR0_1\r"});
        QCOMPARE(m_shown, QStringList(20, QStringLiteral("Host Lookup Canceled")));
        QVERIFY2(mostThreads <= threadsBefore + HostLookup::MaxThreads,
            qPrintable(
                QStringLiteral("%1 threads, %2 before").arg(mostThreads).arg(threadsBefore)));
        QVERIFY(queue.isEmpty());
    }

    // The C library hangs for good on two names, as it may behind dead name servers: press
    // after press for them, a third name is still answered and its command sent, and the lookup
    // threads stay within their bound.
    void hungResolver()
    {
        struct Hang {
            std::mutex mutex;
            std::condition_variable released;
            bool release = false;
            int inside = 0, mostInside = 0; // calls now in the resolver, and the most at once
        };
        const auto hang = std::make_shared<Hang>();
        const auto releaseHung = qScopeGuard([hang] {
            const std::lock_guard<std::mutex> lock(hang->mutex);
            hang->release = true;
            hang->released.notify_all();
        });
        const HostLookup::Resolver resolve = [hang](const QString &name) -> std::optional<IPv4> {
            std::unique_lock<std::mutex> lock(hang->mutex);
            hang->mostInside = qMax(hang->mostInside, ++hang->inside);
            if (name != QLatin1String("good.test"))
                hang->released.wait(lock, [&] { return hang->release; });
            --hang->inside;
            return name == QLatin1String("good.test") ? std::optional<IPv4>(0x7f000001)
                                                      : std::nullopt;
        };
        QStringList sent;
        SendQueue queue([&](IPv4, quint16, const QByteArray &message) { sent << message; }, nullptr,
            std::chrono::milliseconds(300), resolve);
        const int threadsBefore = Threads();
        int mostThreads = threadsBefore;
        const auto drained = [&] {
            return QTest::qWaitFor(
                [&] {
                    mostThreads = qMax(mostThreads, Threads());
                    return queue.isEmpty();
                },
                20000);
        };
        // The two names hang and are given up; their threads stay in the C library.
        Dispatch([&] { queue.push(QStringLiteral("hung1.test"), 7777, "hung"); });
        Dispatch([&] { queue.push(QStringLiteral("hung2.test"), 7777, "hung"); });
        QVERIFY(drained());
        QStringList expected;
        for (int press = 0; press < 48; ++press) {
            const QString name = press % 3 == 2 ? QStringLiteral("good.test")
                                                : QStringLiteral("hung%1.test").arg(press % 3 + 1);
            const QByteArray message = "press " + QByteArray::number(press);
            Dispatch([&] { queue.push(name, 7777, message); });
            if (name == QLatin1String("good.test"))
                expected << message;
            if (press % 6 == 5)
                QVERIFY(drained());
        }
        QVERIFY(drained());
        QCOMPARE(sent, expected);
        QVERIFY(!m_shown.isEmpty());
        QCOMPARE(m_shown.count(QStringLiteral("Host Lookup Canceled")), m_shown.size());
        QVERIFY2(mostThreads <= threadsBefore + HostLookup::MaxThreads,
            qPrintable(
                QStringLiteral("%1 threads, %2 before").arg(mostThreads).arg(threadsBefore)));
        const std::lock_guard<std::mutex> lock(hang->mutex);
        QVERIFY(hang->mostInside <= HostLookup::MaxThreads);
    }

    // A command that waited for its lookup meets a throw that is no Exception: it is shown as a
    // failure without a message, and the commands behind it still go.
    void foreignThrowAfterLookup()
    {
        QStringList sent;
        SendQueue queue(
            [&](IPv4, quint16, const QByteArray &message) {
                if (message == "throws")
                    throw 42;
                sent << message;
            },
            nullptr, std::chrono::milliseconds(5000),
            [](const QString &) { return std::optional<IPv4>(0x7f000001); });
        Dispatch([&] { queue.push(QStringLiteral("any.test"), 7777, "throws"); });
        Dispatch([&] { queue.push(QStringLiteral("127.0.0.1"), 7777, "after"); });
        QVERIFY(QTest::qWaitFor([&] { return queue.isEmpty(); }, WaitDeadlineMs));
        QCOMPARE(sent, QStringList {"after"});
        QCOMPARE(m_shown, QStringList {QString()});
    }

    // The program ends while commands wait behind names that hang: those whose address is known
    // go out at once, in the order pressed, a lookup that failed is shown as failed, and those
    // still waiting for a lookup are handed back, each with its name, and never sent, even once
    // their answers come.
    void stopWaiting()
    {
        struct Hang {
            std::mutex mutex;
            std::condition_variable released;
            bool release = false;
        };
        const auto hang = std::make_shared<Hang>();
        const auto releaseHung = [hang] {
            const std::lock_guard<std::mutex> lock(hang->mutex);
            hang->release = true;
            hang->released.notify_all();
        };
        const auto releaseAtEnd = qScopeGuard(releaseHung);
        const HostLookup::Resolver resolve = [hang](const QString &name) -> std::optional<IPv4> {
            if (name.startsWith(QLatin1String("hung"))) {
                std::unique_lock<std::mutex> lock(hang->mutex);
                hang->released.wait(lock, [&] { return hang->release; });
                return 0x7f000001;
            }
            if (name == QLatin1String("quick.test"))
                return 0x7f000002;
            return std::nullopt;
        };
        QStringList sent;
        SendQueue queue(
            [&](IPv4 address, quint16 port, const QByteArray &message) {
                sent << FormatIPv4(address) + ' ' + QString::number(port) + ' ' + message;
            },
            nullptr, std::chrono::milliseconds(60000), resolve);
        auto *lookups = queue.findChild<HostLookup *>();
        QVERIFY(lookups);
        QSignalSpy answered(lookups, &HostLookup::answered);
        const QList<QPair<QString, QByteArray>> presses = {{"hung1.test", "a"}, {"quick.test", "b"},
            {"hung2.test", "c"}, {" 127.0.0.9 ", "d"}, {"nosuch.test", "e"}, {"hung1.test", "f"}};
        for (const auto &press : presses)
            Dispatch([&] { queue.push(press.first, 7777, press.second); });
        QTRY_COMPARE_WITH_TIMEOUT(
            answered.count(), 2, WaitDeadlineMs); // quick.test's and nosuch.test's
        QVERIFY(sent.isEmpty());

        const QList<SendQueue::Unsent> unsent = queue.stopWaiting();
        QCOMPARE(sent, (QStringList {"127.0.0.2 7777 b", "127.0.0.9 7777 d"}));
        QCOMPARE(m_shown, QStringList {"Host Lookup Canceled"});
        QStringList dropped;
        for (const SendQueue::Unsent &u : unsent)
            dropped << u.host + ' ' + QString::number(u.port) + ' ' + u.message;
        QCOMPARE(
            dropped, (QStringList {"hung1.test 7777 a", "hung2.test 7777 c", "hung1.test 7777 f"}));
        QVERIFY(queue.isEmpty());

        releaseHung();
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 4, WaitDeadlineMs);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(m_shown.size(), 1);
    }

    // An endpoint destroyed while its lookup waits: the answer is dropped, nothing is sent.
    void endpointGoneBeforeLookupAnswers()
    {
        qputenv("VARNEX_SLOW_NAME", "slow-board.test");
        qputenv("VARNEX_SLOW_MS", "300");
        Peer board(Peer::PanelSide, "127.0.0.1", 7777);
        auto endpoint = std::make_unique<TNMUDP>(0);
        press(Command::Relay1On, QStringLiteral("slow-board.test"), *endpoint);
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

    void replyText_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("plain") << QByteArray("T=23.5") << QStringLiteral("T=23.5");
        QTest::newRow("NUL inside") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
        QTest::newRow("NUL first") << QByteArray("\0cd", 3) << QString();
        QTest::newRow("CR LF kept") << QByteArray("OK\r\n") << QStringLiteral("OK\r\n");
        QTest::newRow("byte per char")
            << QByteArray("\xa0\xe9\xff") << QStringLiteral("\u00a0\u00e9\u00ff");
        // The Western Windows code page; its five undefined bytes show as a visible mark.
        QTest::newRow("0x80-0x9F") << QByteArray::fromHex("808182838485868788898a8b8c8d8e8f"
                                                          "909192939495969798999a9b9c9d9e9f")
                                   << QStringLiteral("\u20ac\ufffd\u201a\u0192\u201e\u2026"
                                                     "\u2020\u2021\u02c6\u2030\u0160\u2039"
                                                     "\u0152\ufffd\u017d\ufffd\ufffd\u2018"
                                                     "\u2019\u201c\u201d\u2022\u2013\u2014"
                                                     "\u02dc\u2122\u0161\u203a\u0153\ufffd"
                                                     "\u017e\u0178");
        QTest::newRow("0x9C does not end the text") << QByteArray("a\x9c"
                                                                  "b")
                                                    << QStringLiteral("a\u0153b");
        QTest::newRow("2048 bytes") << QByteArray(2048, 'x') << QString(2048, 'x');
    }
    void replyText()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, text);
        QCOMPARE(ReplyText(datagram.constData(), int(datagram.size())), text);
    }

    void senderRule_data()
    {
        QTest::addColumn<QString>("fromIP");
        QTest::addColumn<qint64>("lastSentTo"); // -1: nothing sent yet
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("shown");
        QTest::newRow("board pushes before any press")
            << "192.168.4.1" << -1LL << "192.168.4.1" << true;
        QTest::newRow("short form in the field") << "127.0.0.1" << -1LL << "127.1" << true;
        QTest::newRow("answer to a name") << "127.0.0.1" << 0x7f000001LL << "localhost" << true;
        QTest::newRow("field edited since") << "192.0.2.2" << 0xc0000202LL << "192.0.2.7" << true;
        QTest::newRow("newly typed board") << "192.0.2.7" << 0xc0000202LL << "192.0.2.7" << true;
        QTest::newRow("stranger") << "192.0.2.3" << 0xc0000202LL << "192.0.2.2" << false;
        QTest::newRow("name never sent to") << "127.0.0.1" << -1LL << "localhost" << false;
        QTest::newRow("empty field") << "192.0.2.3" << -1LL << "" << false;
    }
    void senderRule()
    {
        QFETCH(QString, fromIP);
        QFETCH(qint64, lastSentTo);
        QFETCH(QString, field);
        QFETCH(bool, shown);
        const std::optional<IPv4> last
            = lastSentTo < 0 ? std::nullopt : std::optional<IPv4>(IPv4(lastSentTo));
        QCOMPARE(IsFromBoard(fromIP, last, field), shown);
    }

    void dottedAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("address"); // -1: not dotted, looked up as a name
        QTest::newRow("board default") << "192.168.4.1" << 0xc0a80401LL;
        QTest::newRow("two parts") << "127.1" << 0x7f000001LL;
        QTest::newRow("three parts") << "1.2.3" << 0x01020003LL;
        QTest::newRow("hex") << "0x7f.1" << 0x7f000001LL;
        QTest::newRow("broadcast") << "255.255.255.255" << 0xffffffffLL;
        QTest::newRow("zero") << "0.0.0.0" << 0LL;
        QTest::newRow("part too big") << "256.1.1.1" << -1LL;
        QTest::newRow("trailing blank") << "1.2.3.4 " << -1LL;
        QTest::newRow("junk after blank") << "1.2.3.4 x" << -1LL;
        QTest::newRow("leading blank") << " 1.2.3.4" << -1LL;
        QTest::newRow("trailing dot") << "1.2.3.4." << -1LL;
        QTest::newRow("empty") << "" << -1LL;
        QTest::newRow("name") << "localhost" << -1LL;
        QTest::newRow("IPv6") << "::1" << -1LL;
        QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661.1.1.1") << -1LL;
    }
    void dottedAddresses()
    {
        QFETCH(QString, text);
        QFETCH(qint64, address);
        const auto parsed = ParseDottedIPv4(text);
        QCOMPARE(parsed.has_value(), address >= 0);
        if (parsed)
            QCOMPARE(qint64(*parsed), address);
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

    // The dispatch point: EAbort is dropped, other failures shown, foreign throws shown empty.
    void dispatch()
    {
        Dispatch([] { throw EAbort(QStringLiteral("quiet")); });
        QVERIFY(m_shown.isEmpty());
        Dispatch([] { throw UDPSockError(QStringLiteral("loud")); });
        Dispatch([] { throw 42; });
        QCOMPARE(m_shown, (QStringList {QStringLiteral("loud"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestBoard)
#include "tst_board.moc"
