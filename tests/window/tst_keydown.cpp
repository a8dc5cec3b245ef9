// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What the X server is asked of its keys (keydown.h), under Xvfb: the keys down, and the ones it
// takes as modifiers, which are never close keys.
#include "deadline.h"
#include "window/keydown.h"
#include "xdotool.h"

#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <bitset>
#include <optional>

// After Qt's headers: Xlib's macros (None, Bool, KeyPress...) clash with Qt's names.
#include <X11/Xlib.h>

using Rows = QList<QStringList>; // the keys of Shift, Lock, Control and Mod1 to Mod5, by name

class TestKeyDown : public QObject {
    Q_OBJECT

    Display *m_display = nullptr; // the test's own connection, beside Qt's
    XModifierKeymap *m_original = nullptr;
    QStringList m_pressed;

    // The X key code of a key of the keyboard, by its name (X11's keysym).
    int code(const QString &name) const
    {
        return XKeysymToKeycode(m_display, XStringToKeysym(name.toLatin1().constData()));
    }

    std::bitset<256> keys(const QStringList &names) const
    {
        std::bitset<256> set;
        for (const QString &name : names)
            set[code(name)] = true;
        return set;
    }

    // The key codes in a set, to read in a failure.
    static QString codes(const std::bitset<256> &set)
    {
        QStringList list;
        for (std::size_t key = 0; key < set.size(); ++key) {
            if (set[key])
                list << QString::number(key);
        }
        return list.join(' ');
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        m_original = XGetModifierMapping(m_display);
        QVERIFY(m_original);
    }
    void cleanup()
    {
        if (!m_pressed.isEmpty())
            Xdotool(QStringList {"keyup"} + m_pressed);
        m_pressed.clear();
    }
    void cleanupTestCase()
    {
        if (m_original) {
            XSetModifierMapping(m_display, m_original);
            XFreeModifiermap(m_original);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    void modifierKeys_data()
    {
        QTest::addColumn<Rows>("mapping");
        QTest::newRow("as a desktop has them")
            << Rows {{"Shift_L", "Shift_R"}, {"Caps_Lock"}, {"Control_L", "Control_R"},
                   {"Alt_L", "Alt_R"}, {"Num_Lock"}, {}, {"Super_L", "Super_R"}, {}};
        QTest::newRow("one key for Shift") << Rows {{"Shift_L"}, {}, {}, {}, {}, {}, {}, {}};
        QTest::newRow("the right Shift alone") << Rows {{"Shift_R"}, {}, {}, {}, {}, {}, {}, {}};
        QTest::newRow("F4 made a modifier")
            << Rows {{"F4"}, {}, {"Control_L"}, {"Alt_L"}, {}, {}, {}, {}};
        QTest::newRow("Lock alone") << Rows {{}, {"Caps_Lock"}, {}, {}, {}, {}, {}, {}};
        QTest::newRow("none") << Rows {{}, {}, {}, {}, {}, {}, {}, {}};
    }
    // The modifiers are the keys the server maps to one, every one of them, whatever their
    // place in its mapping, and no other key.
    void modifierKeys()
    {
        QFETCH(Rows, mapping);
        qsizetype perModifier = 1;
        for (const QStringList &row : mapping)
            perModifier = std::max(perModifier, row.size());
        XModifierKeymap *map = XNewModifiermap(int(perModifier));
        QVERIFY(map);
        QStringList all;
        for (qsizetype modifier = 0; modifier < mapping.size(); ++modifier) {
            for (qsizetype i = 0; i < perModifier; ++i) {
                const bool used = i < mapping[modifier].size();
                map->modifiermap[modifier * perModifier + i]
                    = KeyCode(used ? code(mapping[modifier][i]) : 0); // 0: an unused place
                if (used)
                    all << mapping[modifier][i];
            }
        }
        const int set = XSetModifierMapping(m_display, map);
        XFreeModifiermap(map);
        QCOMPARE(set, MappingSuccess);
        XSync(m_display, False);

        const std::optional<std::bitset<256>> modifiers = ModifierKeysAtServer();
        QVERIFY(modifiers);
        QCOMPARE(codes(*modifiers), codes(keys(all)));
    }

    void keysDown_data()
    {
        QTest::addColumn<QStringList>("pressed");
        QTest::newRow("none") << QStringList {};
        QTest::newRow("F4") << QStringList {"F4"};
        QTest::newRow("Alt+F4") << QStringList {"Alt_L", "F4"};
        QTest::newRow("Shift and Control") << QStringList {"Shift_L", "Control_L"};
    }
    // The keys down are the ones pressed, and no other.
    void keysDown()
    {
        QFETCH(QStringList, pressed);
        if (!pressed.isEmpty()) {
            m_pressed = pressed;
            Xdotool(QStringList {"keydown"} + pressed);
        }
        const std::bitset<256> expected = keys(pressed);
        QVERIFY(KeysDownAtServer());
        QTRY_COMPARE_WITH_TIMEOUT(codes(KeysDownAtServer().value_or(std::bitset<256>())),
            codes(expected), WaitDeadlineMs);
        for (const char *name : {"Shift_L", "Control_L", "Alt_L", "F4"}) {
            const QString key = QString::fromLatin1(name);
            QCOMPARE(KeyDownAtServer(code(key)), std::optional<bool>(pressed.contains(key)));
        }
        QVERIFY(!KeyDownAtServer(256)); // no X key code
    }
};

QTEST_MAIN(TestKeyDown)
#include "tst_keydown.moc"
