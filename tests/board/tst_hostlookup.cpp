// Host names looked up through the system's resolver, answered by the test network's name
// server: a name in any script is asked for in its ASCII (punycode) form.
#include "board/hostlookup.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"

#include <QSignalSpy>
#include <QTest>

class TestHostLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh"); }

    void names_data()
    {
        QTest::addColumn<QString>("name"); // as typed
        QTest::addColumn<QByteArray>("ascii"); // what the name server is asked, and answers
        QTest::addColumn<qint64>("address");
        QTest::newRow("ASCII") << "board-one.example" << QByteArray("board-one.example")
                               << 0xc0000202LL;
        QTest::newRow("Latin") << QStringLiteral("t\u00ebst.example")
                               << QByteArray("xn--tst-jma.example") << 0xc0000202LL;
        QTest::newRow("capitals") << QStringLiteral("T\u00cbST.Example")
                                  << QByteArray("xn--tst-jma.example") << 0xc0000203LL;
        QTest::newRow("Cyrillic") << QStringLiteral("\u043f\u0440\u0438\u043c\u0435\u0440.test")
                                  << QByteArray("xn--e1afmkfd.test") << 0xc0000202LL;
        QTest::newRow("every label") << QStringLiteral("b\u00fccher.t\u00ebst")
                                     << QByteArray("xn--bcher-kva.xn--tst-jma") << 0xc0000203LL;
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
};

QTEST_GUILESS_MAIN(TestHostLookup)
#include "tst_hostlookup.moc"
