// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Host names looked up through the system's resolver, answered by the test network's name
// server: a name in any script is asked for in its ASCII (punycode) form. And resolvers that
// never answer or hang for good: the lookups are given up and their threads stay bounded.
#include "board/dispatch.h"
#include "board/hostlookup.h"
#include "board/sendqueue.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"
#include "press.h"
#include "testnet.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

class TestHostLookup : public QObject {
    Q_OBJECT

    QStringList m_shown; // what the failure display was given

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        KeepShownFailures(m_shown);
    }
    void init() { m_shown.clear(); }

    void names_data()
    {
        QTest::addColumn<QString>("name"); // as typed
        QTest::addColumn<QByteArray>("ascii"); // what the name server is asked, and answers
        QTest::addColumn<qint64>("address");
        QTest::newRow("ASCII") << "board-one.example" << QByteArray("board-one.example")
                               << qint64(TestNet::BoardIPv4);
        QTest::newRow("Latin") << QStringLiteral("t\u00ebst.example")
                               << QByteArray("xn--tst-jma.example") << qint64(TestNet::BoardIPv4);
        QTest::newRow("capitals") << QStringLiteral("T\u00cbST.Example")
                                  << QByteArray("xn--tst-jma.example")
                                  << qint64(TestNet::StrangerIPv4);
        QTest::newRow("Cyrillic") << QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440.test")
                                  << QByteArray("xn--e1afmkfd.test") << qint64(TestNet::BoardIPv4);
        QTest::newRow("every label")
            << QStringLiteral("b\u00fccher.t\u00ebst") << QByteArray("xn--bcher-kva.xn--tst-jma")
            << qint64(TestNet::StrangerIPv4);
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, ascii);
        QFETCH(qint64, address);
        NameServer names;
        QVERIFY(names.isOpen());
        names.answer(ascii, FormatIPv4(IPv4(address)).toLatin1().constData());
        HostLookup lookups;
        QSignalSpy answered(&lookups, &HostLookup::answered);
        const int id = lookups.start(name);
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, WaitDeadlineMs);
        QCOMPARE(answered[0][0].toInt(), id);
        const auto got = answered[0][1].value<std::optional<IPv4>>();
        QCOMPARE(got ? qint64(*got) : -1LL, address); // -1: no address
        const QList<NameServer::Question> questions = names.questions();
        QVERIFY(!questions.isEmpty());
        for (const NameServer::Question &question : questions)
            QCOMPARE(question.name, ascii);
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
        Dispatch([&] { queue.push(QString::fromLatin1(TestNet::Nobody), 7777, "!SetR0_1\r"); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                mostThreads = qMax(mostThreads, Threads());
                return !sent.isEmpty();
            },
            20000));
        QCOMPARE(sent, QStringList {QString::fromLatin1(TestNet::Nobody) + " !SetR0_1\r"});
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
};

QTEST_GUILESS_MAIN(TestHostLookup)
#include "tst_hostlookup.moc"
