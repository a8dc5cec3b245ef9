// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// How the endpoint reads the address field: nothing to send to, an address sent at once, or a
// name to look up.
#include "board/destination.h"
#include "testnet.h"

#include <QTest>

Q_DECLARE_METATYPE(Destination::Kind)

class TestDestination : public QObject {
    Q_OBJECT

private slots:
    void destination_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Destination::Kind>("kind");
        QTest::addColumn<qint64>("address"); // for Dotted
        QTest::addColumn<QString>("name"); // for HostName
        const auto null = Destination::NullAddress;
        const auto dotted = Destination::Dotted;
        const auto name = Destination::HostName;
        // Trimming the front may stop at the last character or after it (the loop's bound end
        // or end - 1): either way a field of blanks comes out empty, for the end's trim takes
        // the last blank, so no field tells the two apart.
        QTest::newRow("empty") << "" << null << 0LL << "";
        QTest::newRow("one blank") << " " << null << 0LL << "";
        QTest::newRow("one tab") << "\t" << null << 0LL << "";
        QTest::newRow("blanks and tabs") << " \t \t" << null << 0LL << "";
        QTest::newRow("0.0.0.0") << "0.0.0.0" << null << 0LL << "";
        QTest::newRow("0") << "0" << null << 0LL << "";
        QTest::newRow("zero in hex and octal") << "0x0.00" << null << 0LL << "";
        QTest::newRow("0.0.0.0 between blanks") << " 0.0.0.0\t" << null << 0LL << "";
        QTest::newRow("dotted") << "192.168.4.1" << dotted << 0xc0a80401LL << "";
        QTest::newRow("short form") << "127.1" << dotted << 0x7f000001LL << "";
        QTest::newRow("dotted between blanks and tabs")
            << QStringLiteral("\t %1 \t").arg(TestNet::Board) << dotted
            << qint64(TestNet::BoardIPv4) << "";
        QTest::newRow("one character") << "7" << dotted << 7LL << "";
        QTest::newRow("one character after a blank") << " 7" << dotted << 7LL << "";
        QTest::newRow("name") << "board.test" << name << 0LL << "board.test";
        QTest::newRow("name between blanks and tabs")
            << "  board.test\t" << name << 0LL << "board.test";
        QTest::newRow("blank inside a name") << " local host " << name << 0LL << "local host";
        QTest::newRow("blank inside an address") << "192.0.2. 2" << name << 0LL << "192.0.2. 2";
        QTest::newRow("not dotted") << "0x.1.2.3" << name << 0LL << "0x.1.2.3";
    }
    void destination()
    {
        QFETCH(QString, field);
        QFETCH(Destination::Kind, kind);
        QFETCH(qint64, address);
        QFETCH(QString, name);
        const Destination destination = DestinationOf(field);
        QCOMPARE(destination.kind, kind);
        QCOMPARE(qint64(destination.address), address);
        QCOMPARE(destination.name, name);
    }
};

QTEST_GUILESS_MAIN(TestDestination)
#include "tst_destination.moc"
