// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// A datagram's reply text (ReplyText: up to the first NUL, one character per byte of the
// Western Windows code page) and whether it comes from the board (IsFromBoard).
#include "board/replies.h"
#include "testnet.h"

#include <QTest>

class TestReplies : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("field edited since")
            << TestNet::Board << qint64(TestNet::BoardIPv4) << TestNet::Nobody << true;
        QTest::newRow("newly typed board")
            << TestNet::Nobody << qint64(TestNet::BoardIPv4) << TestNet::Nobody << true;
        QTest::newRow("stranger") << TestNet::Stranger << qint64(TestNet::BoardIPv4)
                                  << TestNet::Board << false;
        QTest::newRow("name never sent to") << "127.0.0.1" << -1LL << "localhost" << false;
        QTest::newRow("empty field") << TestNet::Stranger << -1LL << "" << false;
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
};

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"
