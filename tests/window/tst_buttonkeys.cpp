// SPDX-License-Identifier: MIT
// The keys that press a focused button (ButtonKeys), offscreen: when a held key presses it.
#include "window/buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

class TestButtonKeys : public QObject {
    Q_OBJECT

private slots:
    void whileHeld_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("clicksSoFar"); // after each event
        QTest::addColumn<QString>("downSoFar"); // whether the button shows as pushed in
        // "p" a press, "r" a release, at a time in ms; "*" Qt marks it as a repeat; "^" the key
        // is still down at the X server as the release is read.
        QTest::newRow("Space held on X, repeats unmarked")
            << int(Qt::Key_Space) << "p0 r660^ p660 r700^ p700 r740^ p740 r790"
            << "0 0 0 0 0 0 0 1"
            << "1 1 1 1 1 1 1 0";
        QTest::newRow("Space held on X, one repeat marked")
            << int(Qt::Key_Space) << "p0 r660^ p660 r700* p700* r740^ p740 r790"
            << "0 0 0 0 0 0 0 1"
            << "1 1 1 1 1 1 1 0";
        QTest::newRow("Space held, repeats marked")
            << int(Qt::Key_Space) << "p0 r660* p660* r700* p700* r740"
            << "0 0 0 0 0 1"
            << "1 1 1 1 1 0";
        QTest::newRow("Space pressed again before the release was read")
            << int(Qt::Key_Space) << "p0 r100^ p150 r250"
            << "0 0 1 2"
            << "1 1 1 0";
        QTest::newRow("Return held on X, repeats unmarked")
            << int(Qt::Key_Return) << "p0 r660^ p660 r700^ p700 r740"
            << "1 1 1 1 1 1"
            << "0 0 0 0 0 0";
    }
    // A held key presses the button once, when Space comes up for real or Return goes down
    // first; never at one of its repeats, while the key is still held.
    void whileHeld()
    {
        QFETCH(int, key);
        QFETCH(QString, events);
        QFETCH(QString, clicksSoFar);
        QFETCH(QString, downSoFar);
        bool downAtServer = false;
        QPushButton button;
        ButtonKeys keys(nullptr, [&](quint32) { return std::optional<bool>(downAtServer); });
        keys.watch(&button);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const quint32 scanCode = key == Qt::Key_Space ? 65 : 36;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        const QStringList steps = events.split(' ');
        const QStringList clicks = clicksSoFar.split(' ');
        const QStringList down = downSoFar.split(' ');
        QCOMPARE(clicks.size(), steps.size());
        QCOMPARE(down.size(), steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &step = steps[i];
            downAtServer = step.endsWith('^');
            QKeyEvent event(step.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease, key,
                Qt::NoModifier, scanCode, 0, 0, text, step.endsWith('*'));
            event.setTimestamp(QString(step).mid(1).remove('*').remove('^').toULongLong());
            QApplication::sendEvent(&button, &event);
            const QByteArray after = "after " + step.toLatin1();
            QVERIFY2(clicked.count() == clicks[i].toInt(), after.constData());
            QVERIFY2(button.isDown() == (down[i] == "1"), after.constData());
        }
    }
};

QTEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
