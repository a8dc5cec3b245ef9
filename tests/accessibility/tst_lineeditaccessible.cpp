// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What a screen reader reads of the address field by range (LineEditAccessible), beside Qt's
// own answer for a line edit.
#include "accessibility/lineeditaccessible.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

class TestLineEditAccessible : public QObject {
    Q_OBJECT

private slots:
    void textRange_data()
    {
        QTest::addColumn<int>("echo"); // QLineEdit::EchoMode
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        const int normal = QLineEdit::Normal;
        QTest::newRow("all") << normal << 0 << 11 << "192.168.4.1";
        QTest::newRow("the start") << normal << 0 << 3 << "192";
        QTest::newRow("inside") << normal << 4 << 7 << "168";
        QTest::newRow("the end") << normal << 8 << 11 << "4.1";
        QTest::newRow("past the end") << normal << 8 << 40 << "4.1";
        QTest::newRow("empty") << normal << 5 << 5 << "";
        QTest::newRow("end before start") << normal << 5 << 2 << "";
        QTest::newRow("end before start, from the end") << normal << 11 << 0 << "";
        QTest::newRow("hidden") << int(QLineEdit::Password) << 0 << 3 << "";
    }
    // A range reads the characters from its start up to its end, as Qt's own line edit answers;
    // a range that ends before it starts reads nothing. Of a hidden field ours reads nothing, as
    // Qt's did up to 6.8; Qt 6.11's reads the bullets shown instead: neither reads the text.
    void textRange()
    {
        QFETCH(int, echo);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QLineEdit edit(QStringLiteral("192.168.4.1"));
        edit.setEchoMode(QLineEdit::EchoMode(echo));
        LineEditAccessible ours(&edit);
        QCOMPARE(ours.text(start, end), expected);
        // No factory of ours is installed here: this is Qt's own.
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(qt && qt->textInterface());
        QVERIFY(!dynamic_cast<LineEditAccessible *>(qt));
        const QString qtRange = qt->textInterface()->text(start, end);
        if (edit.echoMode() == QLineEdit::Normal)
            QCOMPARE(qtRange, expected);
        else
            QVERIFY2(!qtRange.contains(edit.text().mid(start, end - start)), qPrintable(qtRange));
    }
};

QTEST_MAIN(TestLineEditAccessible)
#include "tst_lineeditaccessible.moc"
