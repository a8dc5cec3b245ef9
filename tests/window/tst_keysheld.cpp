// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Whether a close key has stayed down (KeysHeld), with the keys down told by the test.
#include "deadline.h"
#include "window/keysheld.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <bitset>
#include <optional>

class TestKeysHeld : public QObject {
    Q_OBJECT

private slots:
    void pressedAgain_data()
    {
        QTest::addColumn<bool>("letGo"); // as soon as the window has closed
        QTest::addColumn<int>("pressedAgainMs"); // after the close
        QTest::addColumn<bool>("held");
        QTest::newRow("held all along") << false << 100 << true;
        // A quick hand lets a key go and presses it again in about a tenth of a second.
        QTest::newRow("let go, pressed again 100 ms later") << true << 100 << false;
        QTest::newRow("let go, pressed again 300 ms later") << true << 300 << false;
    }
    // A close key let go and pressed again is let go, however soon it comes back: the watch looks
    // before the key is down again. Both timers run on this thread's event loop, the watch's
    // started first: however late the loop turns on a busy machine, the watch's look is due
    // before the key comes back, so this holds at any speed as long as the watch looks more
    // often than a hand can press a key again.
    void pressedAgain()
    {
        QFETCH(bool, letGo);
        QFETCH(int, pressedAgainMs);
        QFETCH(bool, held);
        constexpr int F4 = 70;
        std::bitset<256> down;
        down[F4] = true;
        KeysHeld keys(nullptr, [&] { return std::optional<std::bitset<256>>(down); });
        keys.start();
        if (letGo)
            down[F4] = false;
        QEventLoop loop;
        QTimer::singleShot(pressedAgainMs, Qt::PreciseTimer, &loop, [&] {
            down[F4] = true;
            loop.quit();
        });
        loop.exec();
        QCOMPARE(keys.held(), held);
    }

    void keysHeld_data()
    {
        // The keys down (X key codes, "?" where the window system cannot be asked) as the window
        // first closes, then at the watch's looks, then as the next close comes.
        QTest::addColumn<QStringList>("downAtLooks");
        QTest::addColumn<bool>("held");
        QTest::newRow("held all along") << QStringList {"70", "70", "70", "70"} << true;
        QTest::newRow("let go, and pressed again before the next close")
            << QStringList {"70", "70", "", "70"} << false;
        QTest::newRow("let go before the next close") << QStringList {"70", "70", ""} << false;
        QTest::newRow("one of two let go") << QStringList {"70 24", "70", "70"} << true;
        QTest::newRow("none down at the first close") << QStringList {"", "70"} << false;
        QTest::newRow("not to be asked") << QStringList {"?", "70"} << false;
        QTest::newRow("not to be asked any more") << QStringList {"70", "?", "70"} << false;
    }

    // Whether the key of a window's first close has been down ever since, as when Alt+F4 is held
    // and repeated: a key let go counts as let go even if pressed again before the next close.
    void keysHeld()
    {
        QFETCH(QStringList, downAtLooks);
        QFETCH(bool, held);
        int looks = 0;
        KeysHeld keys(nullptr, [&]() -> std::optional<std::bitset<256>> {
            const QString &now = downAtLooks[qMin(looks++, int(downAtLooks.size()) - 1)];
            if (now == QLatin1String("?"))
                return std::nullopt;
            std::bitset<256> down;
            for (const QString &code : now.split(' ', Qt::SkipEmptyParts))
                down[code.toUInt()] = true;
            return down;
        });
        keys.start();
        // The watch looks by itself until it has seen every state before the last.
        QTRY_VERIFY_WITH_TIMEOUT(looks >= downAtLooks.size() - 1, WaitDeadlineMs);
        QCOMPARE(keys.held(), held);
    }
};

QTEST_MAIN(TestKeysHeld)
#include "tst_keysheld.moc"
