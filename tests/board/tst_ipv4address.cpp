// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Dotted addresses as the classic inet_aton reads them: what is sent at once, and what is left
// to a name lookup.
#include "board/ipv4address.h"

#include <QTest>

class TestIPv4Address : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("address"); // -1: not dotted, looked up as a name
        // Hex: "0x" or "0X", then at least one hex digit.
        QTest::newRow("hex") << "0x7f.1" << 0x7f000001LL;
        QTest::newRow("hex, capital X and digits") << "0X7F.1" << 0x7f000001LL;
        QTest::newRow("hex in every part") << "0xc0.0XA8.0x4.0x1" << 0xc0a80401LL;
        QTest::newRow("0x alone") << "0x" << -1LL;
        QTest::newRow("0x as the first part") << "0x.1.2.3" << -1LL;
        QTest::newRow("0X as the last part") << "1.0X" << -1LL;
        QTest::newRow("one hex digit") << "0x1.2" << 0x01000002LL;
        // Octal: a leading 0, then digits below 8.
        QTest::newRow("octal") << "010.1" << 0x08000001LL;
        QTest::newRow("octal 0377") << "0377.0.0.1" << 0xff000001LL;
        QTest::newRow("octal 07") << "07.1" << 0x07000001LL;
        QTest::newRow("8 is no octal digit") << "08.1" << -1LL;
        QTest::newRow("9 is no octal digit") << "1.09" << -1LL;
        QTest::newRow("zeros") << "00.0" << 0LL;
        // Decimal: digits alone.
        QTest::newRow("hex letter in a decimal part") << "1a.1" << -1LL;
        QTest::newRow("hex letter in an octal part") << "01f" << -1LL;
        // One part is all 32 bits.
        QTest::newRow("one part, largest") << "4294967295" << 0xffffffffLL;
        QTest::newRow("one part, largest in hex") << "0xffffffff" << 0xffffffffLL;
        QTest::newRow("one part, largest in octal") << "037777777777" << 0xffffffffLL;
        QTest::newRow("one part, too big") << "4294967296" << -1LL;
        QTest::newRow("one part, too big in hex") << "0x100000000" << -1LL;
        QTest::newRow("one part, past 64 bits") << "18446744073709551617" << -1LL;
        // The last part fills the bytes the others leave.
        QTest::newRow("two parts, largest") << "1.16777215" << 0x01ffffffLL;
        QTest::newRow("two parts, too big") << "1.16777216" << -1LL;
        QTest::newRow("three parts, largest") << "1.2.65535" << 0x0102ffffLL;
        QTest::newRow("three parts, too big") << "1.2.65536" << -1LL;
        QTest::newRow("first part too big") << "0x100.1" << -1LL;
        QTest::newRow("five parts") << "1.2.3.4.5" << -1LL;
        QTest::newRow("empty part") << "1..2" << -1LL;
        // The common forms, and what is no dotted address at all.
        QTest::newRow("board default") << "192.168.4.1" << 0xc0a80401LL;
        QTest::newRow("two parts") << "127.1" << 0x7f000001LL;
        QTest::newRow("three parts") << "1.2.3" << 0x01020003LL;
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
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, address);
        const std::optional<IPv4> parsed = ParseDottedIPv4(text);
        QCOMPARE(parsed ? qint64(*parsed) : -1LL, address);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "0.0.0.0";
        QTest::newRow("board default") << 0xc0a80401LL << "192.168.4.1";
        QTest::newRow("every byte differs") << 0x01020304LL << "1.2.3.4";
        QTest::newRow("broadcast") << 0xffffffffLL << "255.255.255.255";
    }
    void format()
    {
        QFETCH(qint64, address);
        QFETCH(QString, text);
        QCOMPARE(FormatIPv4(IPv4(address)), text);
    }
};

QTEST_GUILESS_MAIN(TestIPv4Address)
#include "tst_ipv4address.moc"
