// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What screen readers are told of the window's text, in-process (offscreen): where each
// character of the reply is drawn, the words and sentences they ask for, and the address field
// answering as Qt's own line edit does.
#include "accessibility/lineeditaccessible.h"
#include "accessibility/textpieces.h"
#include "board/replies.h"
#include "peer.h"
#include "shownform.h"
#include "window/accessiblefactory.h"
#include "window/replylabel.h"
#include "window/unit1.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

class TestAccessibility : public QObject {
    Q_OBJECT

    ShownForm m_form;

private slots:
    void initTestCase() { QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh"); }
    void init()
    {
        m_form = ShowForm();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    // Where a screen reader (a magnifier, a braille display) is told each character of a reply
    // of several lines is drawn: on its own line, after what comes before it there.
    void replyExtents_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("offset"); // in the reply as read, each line break one character
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("before"); // what is drawn before it on its line
        const QByteArray three("R1=1\r\nR2=0\nT=21.5");
        QTest::newRow("first character") << three << 0 << 0 << "";
        QTest::newRow("first line") << three << 3 << 0 << "R1=";
        QTest::newRow("line break ending the first line") << three << 4 << 0 << "R1=1";
        QTest::newRow("start of the second line") << three << 5 << 1 << "";
        QTest::newRow("inside the second line") << three << 7 << 1 << "R2";
        QTest::newRow("start of the last line") << three << 10 << 2 << "";
        QTest::newRow("last character") << three << 15 << 2 << "T=21.";
        QTest::newRow("after an empty line") << QByteArray("a\r\rb") << 3 << 2 << "";
        QTest::newRow("first of CR lines") << QByteArray("xy\rz\r") << 0 << 0 << "";
        QTest::newRow("first, a tab") << QByteArray("\tx\ny") << 0 << 0 << "";
        QTest::newRow("after a tab") << QByteArray("\tx\ny") << 1 << 0 << "\t";
    }
    void replyExtents()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, offset);
        QFETCH(int, line);
        QFETCH(QString, before);
        ReplyLabel *label = m_form->Label1;
        label->setText(ReplyText(reply.constData(), int(reply.size())));
        label->adjustSize();
        QAccessibleTextInterface *reader
            = QAccessible::queryAccessibleInterface(label)->textInterface();
        QVERIFY(reader);
        const QFontMetrics metrics(label->font());
        const QPoint expected = label->mapToGlobal(label->contentsRect().topLeft()
            + QPoint(
                metrics.size(Qt::TextExpandTabs, before).width(), line * metrics.lineSpacing()));
        const QRect rect = reader->characterRect(offset);
        QCOMPARE(rect.topLeft(), expected);
        QCOMPARE(rect.height(), metrics.height());
        // Outside the text there is no character.
        QCOMPARE(reader->characterRect(-1), QRect());
        QCOMPARE(reader->characterRect(reader->characterCount()), QRect());
    }

    // The words and sentences a screen reader asks for: the piece at, before or after an offset,
    // with -1 and the text's length for its end, and nothing outside the text.
    void textPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        const int word = QAccessible::WordBoundary;
        const int sentence = QAccessible::SentenceBoundary;
        const int before = int(TextSide::Before);
        const int at = int(TextSide::At);
        const int after = int(TextSide::After);
        const QString address("192.168.4.1");
        QTest::newRow("address, at its start") << address << word << at << 0 << address << 0 << 11;
        QTest::newRow("address, inside") << address << word << at << 7 << address << 0 << 11;
        QTest::newRow("address, at its end") << address << word << at << 11 << address << 0 << 11;
        QTest::newRow("address, -1") << address << word << at << -1 << address << 0 << 11;
        QTest::newRow("address, past its end") << address << word << at << 12 << "" << -1 << -1;
        QTest::newRow("address, -2") << address << word << at << -2 << "" << -1 << -1;
        QTest::newRow("address, before") << address << word << before << 11 << "" << -1 << -1;
        QTest::newRow("address, after") << address << word << after << 0 << "" << -1 << -1;
        const QString reply("R1 ON");
        QTest::newRow("first word") << reply << word << at << 0 << "R1" << 0 << 2;
        QTest::newRow("blank between") << reply << word << at << 2 << " " << 2 << 3;
        QTest::newRow("last word, at the end") << reply << word << at << 5 << "ON" << 3 << 5;
        QTest::newRow("before the last word") << reply << word << before << 4 << " " << 2 << 3;
        QTest::newRow("nothing before the first") << reply << word << before << 1 << "" << -1 << -1;
        QTest::newRow("after the first word") << reply << word << after << 0 << " " << 2 << 3;
        QTest::newRow("nothing after the last") << reply << word << after << -1 << "" << -1 << -1;
        const QString echoed("!SetR1_1\n");
        QTest::newRow("mark first") << echoed << word << at << 0 << "!" << 0 << 1;
        QTest::newRow("word after a mark") << echoed << word << at << 1 << "SetR1_1" << 1 << 8;
        QTest::newRow("line break last") << echoed << word << at << 9 << "\n" << 8 << 9;
        const QString sentences("One. Two.");
        QTest::newRow("first sentence") << sentences << sentence << at << 0 << "One. " << 0 << 5;
        QTest::newRow("last sentence, at the end")
            << sentences << sentence << at << -1 << "Two." << 5 << 9;
        QTest::newRow("sentence before")
            << sentences << sentence << before << 6 << "One. " << 0 << 5;
        QTest::newRow("sentence after") << sentences << sentence << after << 4 << "Two." << 5 << 9;
        QTest::newRow("empty text") << "" << word << at << 0 << "" << -1 << -1;
        QTest::newRow("empty text, end") << "" << sentence << at << -1 << "" << -1 << -1;
    }
    void textPieces()
    {
        QFETCH(QString, text);
        QFETCH(int, boundary);
        QFETCH(int, side);
        QFETCH(int, offset);
        QFETCH(QString, piece);
        QFETCH(int, start);
        QFETCH(int, end);
        int gotStart = -9;
        int gotEnd = -9;
        QCOMPARE(TextPiece(text, offset, static_cast<QAccessible::TextBoundaryType>(boundary),
                     static_cast<TextSide>(side), &gotStart, &gotEnd),
            piece);
        QCOMPARE(qMakePair(gotStart, gotEnd), qMakePair(start, end));
    }

    // The address field answers a screen reader as Qt's own interface for a line edit does, but
    // for words and sentences: the same roles, states, texts, selections, places and edits.
    void addressFieldAsQt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::newRow("address, all selected") << "192.168.4.1" << 0 << 11;
        QTest::newRow("address, caret inside") << "192.168.4.1" << 4 << 0;
        QTest::newRow("name, part selected") << "board.test" << 2 << 3;
        QTest::newRow("blanks and marks") << " a&b  c. d " << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        // (A hidden text is left out: Qt 6.4 exposes none of it, later Qt its masked form, and
        // the address is never hidden.)
    }
    void addressFieldAsQt()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QLineEdit *model = m_form->Edit1;
        // A twin of the field, which Qt's own factory serves (focus and selection ask for it).
        QAccessible::removeFactory(&AccessibleFactory);
        const auto reinstall = qScopeGuard([] { QAccessible::installFactory(&AccessibleFactory); });
        QLineEdit twin(model->parentWidget());
        twin.setGeometry(model->geometry());
        twin.setFont(model->font());
        twin.setText(text);
        twin.show();
        twin.setFocus();
        twin.setSelection(selectionStart, selectionLength);
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(&twin);
        QVERIFY(qt && qt->textInterface() && qt->editableTextInterface());
        QVERIFY(!dynamic_cast<LineEditAccessible *>(qt));
        LineEditAccessible ours(&twin);
        QVERIFY(ours.textInterface() && ours.editableTextInterface());
        QCOMPARE(ours.interface_cast(QAccessible::ActionInterface) != nullptr,
            qt->interface_cast(QAccessible::ActionInterface) != nullptr);

        QCOMPARE(ours.role(), qt->role());
        QCOMPARE(ours.state(), qt->state());
        for (const auto t : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                 QAccessible::Help, QAccessible::Accelerator})
            QCOMPARE(ours.text(t), qt->text(t));
        QCOMPARE(ours.rect(), qt->rect());
        QAccessibleTextInterface *a = ours.textInterface();
        QAccessibleTextInterface *b = qt->textInterface();
        const int length = int(text.size());
        QCOMPARE(a->characterCount(), b->characterCount());
        QCOMPARE(a->cursorPosition(), b->cursorPosition());
        QCOMPARE(a->selectionCount(), b->selectionCount());
        for (int i = -1; i <= 1; ++i) {
            int s1 = -9, e1 = -9, s2 = -9, e2 = -9;
            a->selection(i, &s1, &e1);
            b->selection(i, &s2, &e2);
            QCOMPARE(qMakePair(s1, e1), qMakePair(s2, e2));
        }
        const QRect field(twin.mapToGlobal(QPoint()), twin.size());
        for (int offset = -2; offset <= length + 1; ++offset) {
            QCOMPARE(a->characterRect(offset), b->characterRect(offset));
            QCOMPARE(
                a->text(std::max(offset, 0), offset + 2), b->text(std::max(offset, 0), offset + 2));
            int s1 = -9, e1 = -9, s2 = -9, e2 = -9;
            QCOMPARE(a->attributes(offset, &s1, &e1), b->attributes(offset, &s2, &e2));
            // Qt answers an empty run at each offset, from which Orca reads the text one
            // character short; ours is one run over the whole text.
            QCOMPARE(qMakePair(s1, e1), qMakePair(0, length));
            const QPoint point(field.left() + offset * 5, field.center().y());
            QCOMPARE(a->offsetAtPoint(point), b->offsetAtPoint(point));
            for (const auto boundary : {QAccessible::CharBoundary, QAccessible::LineBoundary,
                     QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
                const QString asked
                    = QStringLiteral("offset %1, boundary %2").arg(offset).arg(boundary);
                QCOMPARE(a->textAtOffset(offset, boundary, &s1, &e1),
                    b->textAtOffset(offset, boundary, &s2, &e2));
                QVERIFY2(qMakePair(s1, e1) == qMakePair(s2, e2), qPrintable(asked));
                QCOMPARE(a->textBeforeOffset(offset, boundary, &s1, &e1),
                    b->textBeforeOffset(offset, boundary, &s2, &e2));
                QVERIFY2(qMakePair(s1, e1) == qMakePair(s2, e2), qPrintable(asked));
                QCOMPARE(a->textAfterOffset(offset, boundary, &s1, &e1),
                    b->textAfterOffset(offset, boundary, &s2, &e2));
                QVERIFY2(qMakePair(s1, e1) == qMakePair(s2, e2), qPrintable(asked));
            }
        }

        // Each change made through either interface leaves the field the same.
        using Change = std::function<void(QAccessibleInterface *)>;
        const std::vector<Change> changes {
            [](QAccessibleInterface *i) { i->editableTextInterface()->deleteText(1, 3); },
            [](QAccessibleInterface *i) { i->editableTextInterface()->insertText(2, "x.y"); },
            [](QAccessibleInterface *i) { i->editableTextInterface()->replaceText(0, 2, "10"); },
            [](QAccessibleInterface *i) { i->setText(QAccessible::Value, "127.0.0.1"); },
            [](QAccessibleInterface *i) { i->textInterface()->setSelection(0, 1, 3); },
            [](QAccessibleInterface *i) { i->textInterface()->addSelection(2, 4); },
            [](QAccessibleInterface *i) { i->textInterface()->removeSelection(0); },
            [](QAccessibleInterface *i) { i->textInterface()->setCursorPosition(3); },
            [](QAccessibleInterface *i) { i->textInterface()->scrollToSubstring(1, 4); },
        };
        for (const Change &change : changes) {
            const auto after = [&](QAccessibleInterface *i) {
                twin.setText(text);
                twin.setSelection(selectionStart, selectionLength);
                change(i);
                return std::make_tuple(
                    twin.text(), twin.cursorPosition(), twin.selectionStart(), twin.selectedText());
            };
            QCOMPARE(after(&ours), after(qt));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
