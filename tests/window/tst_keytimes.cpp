// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The keys' own times given back to a screen reader bridge's copies of them (KeyTimes).
#include "window/keytimes.h"

#include <QKeyEvent>
#include <QTest>

class TestKeyTimes : public QObject {
    Q_OBJECT

    static QKeyEvent key(const QString &step, quint32 scanCode)
    {
        const QEvent::Type type = step.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease;
        return {
            type, scanCode == 65 ? Qt::Key_Space : Qt::Key_Return, Qt::NoModifier, scanCode, 0, 0};
    }

private slots:
    void restore_data()
    {
        QTest::addColumn<QString>("steps");
        // "+p65@100": a press of the key with scan code 65 comes from the window system at
        // 100 ms, and the bridge holds it; "p65=100": the bridge's copy of a press of that key
        // comes, and must be given the time 100 (0: none is known). "r" for releases.
        QTest::newRow("copies in order") << "+p65@100 +r65@180 p65=100 r65=180";
        QTest::newRow("each copied at once") << "+p65@100 p65=100 +r65@180 r65=180";
        QTest::newRow("pressed again before the copies came")
            << "+p65@100 +r65@180 +p65@300 +r65@350 p65=100 r65=180 p65=300 r65=350";
        QTest::newRow("a press kept by the screen reader")
            << "+p36@50 +p65@100 p65=100 +p36@200 p36=200";
        QTest::newRow("a press kept, its release copied")
            << "+p36@50 +r36@90 r36=90 +p36@200 p36=200";
        QTest::newRow("several kept") << "+p36@10 +r36@20 +p36@30 +p65@40 p65=40 +p36@90 p36=90";
        QTest::newRow("never noted") << "p65=0";
        QTest::newRow("another key's note") << "+p36@50 p65=0 p36=50";
    }
    // Each copy gets the time of the key it was made of: the oldest noted of its kind that is
    // left. The keys noted before that one were kept by the screen reader: their copies never
    // come, and a later key of theirs must not get their time.
    void restore()
    {
        QFETCH(QString, steps);
        KeyTimes times;
        for (const QString &step : steps.split(' ')) {
            if (step.startsWith('+')) {
                const QString noted = step.mid(1);
                QKeyEvent original = key(noted, noted.mid(1).section('@', 0, 0).toUInt());
                original.setTimestamp(noted.section('@', 1).toULongLong());
                times.note(original);
                continue;
            }
            QKeyEvent copy = key(step, step.mid(1).section('=', 0, 0).toUInt());
            copy.setTimestamp(0);
            times.restore(copy);
            QVERIFY2(copy.timestamp() == step.section('=', 1).toULongLong(),
                qPrintable(QStringLiteral("%1 got %2").arg(step).arg(copy.timestamp())));
        }
    }
};

QTEST_MAIN(TestKeyTimes)
#include "tst_keytimes.moc"
