// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// When the address field selects its text as the focus comes in (SelectionAfterFocus), asking
// Qt whether a screen reader listens: under X (Xvfb), on a session bus of its own, where the test
// switches accessibility on as a screen reader does when it starts.
#include "deadline.h"
#include "screenreader.h"
#include "window/selectionafterfocus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TestSelectionAfterFocus : public QObject {
    Q_OBJECT

    bool m_screenReaderOn = false; // switched on once, for the rest of the run

    static void addReasons()
    {
        QTest::addColumn<int>("reason"); // Qt::FocusReason
        QTest::addColumn<bool>("selects");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason) << true;
        QTest::newRow("another reason") << int(Qt::OtherFocusReason) << false;
    }

    // A window with the field and a button, as the panel has, the button with the focus. The
    // field asks Qt itself whether a screen reader listens.
    struct Window {
        QWidget window;
        QLineEdit *edit = new QLineEdit(QStringLiteral("192.168.4.1"), &window);
        QPushButton *button = new QPushButton(QStringLiteral("GET TEMP"), &window);

        Window()
        {
            new SelectionAfterFocus(edit);
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(edit);
            layout->addWidget(button);
        }
        bool show()
        {
            window.show();
            if (!QTest::qWaitForWindowExposed(&window, WaitDeadlineMs))
                return false;
            window.activateWindow(); // no window manager here to do it
            if (!QTest::qWaitForWindowActive(&window, WaitDeadlineMs))
                return false;
            button->setFocus(Qt::OtherFocusReason);
            edit->deselect();
            return button->hasFocus() && !edit->hasSelectedText();
        }
    };

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QAccessible::isActive(), "a screen reader listens already");
    }

    // Run first, before a screen reader comes: the field selects its text as Qt's own does,
    // as the focus comes in.
    void withoutScreenReader_data() { addReasons(); }
    void withoutScreenReader()
    {
        QFETCH(int, reason);
        QFETCH(bool, selects);
        Window panel;
        QVERIFY(panel.show());
        QLineEdit &edit = *panel.edit;
        edit.setFocus(Qt::FocusReason(reason));
        QVERIFY(edit.hasFocus());
        QCOMPARE(edit.selectedText(), selects ? edit.text() : QString());
    }

    // Once a screen reader listens, the field has the focus while nothing is selected yet, when
    // Qt reports the focus; the selection follows.
    void withScreenReader_data() { addReasons(); }
    void withScreenReader()
    {
        QFETCH(int, reason);
        QFETCH(bool, selects);
        if (!m_screenReaderOn) {
            const QString failure = SwitchScreenReaderOn(WaitDeadlineMs);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            m_screenReaderOn = true;
        }
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), WaitDeadlineMs);
        Window panel;
        QVERIFY(panel.show());
        QLineEdit &edit = *panel.edit;
        edit.setFocus(Qt::FocusReason(reason));
        QVERIFY(edit.hasFocus());
        QCOMPARE(edit.selectedText(), QString());
        QCoreApplication::processEvents(); // the selection follows Qt's report of the focus
        QCOMPARE(edit.selectedText(), selects ? edit.text() : QString());
    }

    void addressSelectionWithScreenReader_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("nothing") << "";
        QTest::newRow("a key at once") << "key";
        QTest::newRow("a click at once") << "click";
    }

    // With a screen reader on, the field has the focus before its text is selected: Qt reports
    // the focus as setFocus() returns, and a screen reader then names the field first. The
    // address is selected right after; a key typed at once still replaces it, and a click at
    // once still places the caret.
    void addressSelectionWithScreenReader()
    {
        QFETCH(QString, then);
        QLineEdit edit(QStringLiteral("192.168.4.1"));
        new SelectionAfterFocus(&edit, [] { return true; });
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, WaitDeadlineMs));
        edit.activateWindow(); // no window manager here to do it
        QVERIFY(QTest::qWaitForWindowActive(&edit, WaitDeadlineMs));
        edit.clearFocus();
        edit.setFocus(Qt::BacktabFocusReason);
        QVERIFY(edit.hasFocus());
        QCOMPARE(edit.selectedText(), QString()); // when Qt reports the focus
        if (then == "key") {
            QTest::keyClick(&edit, Qt::Key_7);
            QCOMPARE(edit.text(), QStringLiteral("7"));
        } else if (then == "click") {
            QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(3, edit.height() / 2));
            QTest::qWait(0);
            QCOMPARE(edit.selectedText(), QString());
            QCOMPARE(edit.cursorPosition(), 0);
        } else {
            QTRY_COMPARE(edit.selectedText(), QStringLiteral("192.168.4.1"));
        }
    }
};

QTEST_MAIN(TestSelectionAfterFocus)
#include "tst_selectionafterfocus.moc"
