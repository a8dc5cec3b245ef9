// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The keys that press a focused button (ButtonKeys), offscreen: when a held key presses it, and a
// held key's repeats however they come, with a screen reader's copies of the keys too.
#include "window/buttonkeys.h"
#include "window/keytimes.h"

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

    void keyRepeats_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("askServer");
        QTest::addColumn<int>("clicks");
        const struct {
            const char *name;
            int key;
        } keys[] = {
            {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        // "p" a press, "r" a release, at a time in ms; "*" Qt marks it as a repeat; "^" the key
        // is still down at the X server as the release is read; "x" a release of another of the
        // three keys; "o" the button loses the focus. Without askServer the window system cannot
        // be asked (not X11), and only Qt's marks count. "c:" first: a screen reader's bridge
        // takes each key and sends a copy without its time.
        const struct {
            const char *name;
            const char *events;
            bool askServer;
            int clicks;
        } cases[] = {
            {"held, repeats marked", "p0 r660* p660* r700* p700* r740", false, 1},
            {"held on X, repeats marked", "p0 r660* p660* r700* p700* r740", true, 1},
            {"held on X, repeats unmarked", "p0 r660^ p660 r700^ p700 r740^ p740 r790", true, 1},
            {"let go after a repeat before it was read", "p0 r660^ p660 r700 p700 r705", true, 1},
            {"tapped twice", "p0 r100 p200 r300", false, 2},
            {"tapped twice on X", "p0 r100 p200 r300", true, 2},
            {"pressed again before the release was read", "p0 r100^ p150 r250", true, 2},
            {"pressed again before the release was read, then held",
                "p0 r100^ p150 r810^ p810 r850", true, 2},
            // Copies without their time, as Qt's accessibility bridge re-sends keys.
            {"tapped twice with a screen reader on", "p0 r0 p0 r0", true, 2},
            // A release held back is handed on, whatever comes next.
            {"pressed again before the release was read, then the focus moved", "p0 r100^ o120",
                true, 1},
            {"pressed again before the release was read, then another key let go",
                "p0 r100^ x120 p150 r250", true, 2},
            {"held on X, repeats unmarked, with a screen reader on",
                "c: p0 r660^ p660 r700^ p700 r740^ p740 r790", true, 1},
            {"pressed again before the release was read, with a screen reader on",
                "c: p0 r100^ p150 r250", true, 2},
        };
        for (const auto &key : keys) {
            for (const auto &c : cases) {
                QTest::addRow("%s, %s", key.name, c.name)
                    << key.key << QString::fromLatin1(c.events) << c.askServer << c.clicks;
            }
        }
    }

    // A key held on a button presses it once, however its repeats come: marked by Qt, or (on
    // X11, when Qt reads a repeat's release before its press has come) as a release and a press
    // of the same moment. Each real press presses once, even when it comes before the release
    // before it was read.
    void keyRepeats()
    {
        QFETCH(int, key);
        QFETCH(QString, events);
        QFETCH(bool, askServer);
        QFETCH(int, clicks);
        bool downAtServer = false;
        QPushButton button;
        ButtonKeys keys(nullptr,
            [&](quint32) { return askServer ? std::optional<bool>(downAtServer) : std::nullopt; });
        keys.watch(&button);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const Qt::KeyboardModifiers modifiers
            = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const quint32 scanCode = key == Qt::Key_Space ? 65 : key == Qt::Key_Return ? 36 : 104;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        const int otherKey = key == Qt::Key_Space ? Qt::Key_Return : Qt::Key_Space;
        const bool copies = events.startsWith("c: ");
        if (copies)
            events.remove(0, 3);
        KeyTimes *times = keys.findChild<KeyTimes *>();
        QVERIFY(times);
        for (const QString &event : events.split(' ')) {
            if (event.startsWith('o')) {
                QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(&button, &focusOut);
                continue;
            }
            const bool repeat = event.endsWith('*');
            downAtServer = event.endsWith('^');
            const bool other = event.startsWith('x');
            QKeyEvent keyEvent(event.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease,
                other ? otherKey : key, other ? Qt::NoModifier : modifiers, other ? 200 : scanCode,
                0, 0, other ? QString() : text, repeat);
            keyEvent.setTimestamp(event.mid(1).remove('*').remove('^').toULongLong());
            if (copies) {
                times->note(keyEvent);
                keyEvent.setTimestamp(0);
            }
            QApplication::sendEvent(&button, &keyEvent);
        }
        QCOMPARE(clicked.count(), clicks);
        QVERIFY(!button.isDown());
    }
};

QTEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
