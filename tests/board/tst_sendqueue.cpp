// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The commands pressed and not yet sent (SendQueue): in the order pressed whatever their lookups'
// timing, one lookup for the presses that wait for the same name, a failure behind a lookup, and
// the end of the program while commands wait.
#include "board/commands.h"
#include "board/dispatch.h"
#include "board/sendqueue.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"
#include "press.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

class TestSendQueue : public QObject {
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
            Press(commands[i], addresses[i], endpoint);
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
            Press(Command::Relay1On, QStringLiteral("late.test"), endpoint);
        for (int i = 0; i < 3; ++i)
            QVERIFY(board.receive());
        QCOMPARE(names.questionsFor("late.test", 1), 1);
        QCOMPARE(names.questionsFor("late.test", 28), 0);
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
};

QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
