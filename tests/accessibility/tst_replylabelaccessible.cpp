// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What a screen reader reads of the reply by range (ReplyLabelAccessible).
#include "accessibility/replylabelaccessible.h"

#include <QLabel>
#include <QTest>

class TestReplyLabelAccessible : public QObject {
    Q_OBJECT

private slots:
    void textRange_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected"); // each line break one character, as drawn
        const QString reply = QStringLiteral("R1=1\r\nR2=0 T=21.5");
        QTest::newRow("all") << reply << 0 << 16 << "R1=1\nR2=0 T=21.5";
        QTest::newRow("the start") << reply << 0 << 2 << "R1";
        QTest::newRow("inside the first line") << reply << 2 << 4 << "=1";
        QTest::newRow("across the line break") << reply << 3 << 6 << "1\nR";
        QTest::newRow("a word of the second line") << reply << 5 << 9 << "R2=0";
        QTest::newRow("the end") << reply << 10 << 16 << "T=21.5";
        QTest::newRow("past the end") << reply << 12 << 40 << "21.5";
        QTest::newRow("empty") << reply << 7 << 7 << "";
        QTest::newRow("end before start") << reply << 5 << 2 << "";
        QTest::newRow("CR lines") << QStringLiteral("ab\rcd\re") << 3 << 5 << "cd";
    }
    // A range reads the characters from its start up to its end, no more.
    void textRange()
    {
        QFETCH(QString, reply);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QLabel label(reply);
        ReplyLabelAccessible reader(&label);
        QCOMPARE(reader.text(start, end), expected);
    }
};

QTEST_MAIN(TestReplyLabelAccessible)
#include "tst_replylabelaccessible.moc"
