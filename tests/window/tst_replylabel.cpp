// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The red reply label (ReplyLabel) as the control window holds it, offscreen: how a reply is drawn
// (verbatim, pixel for pixel as the whole text would be, cut off by its group) and repainted in
// place as each reply comes from a board on the test network.
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/replies.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "peer.h"
#include "shownform.h"
#include "testnet.h"
#include "window/replylabel.h"
#include "window/unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <algorithm>

class TestReplyLabel : public QObject {
    Q_OBJECT

private:
    ShownForm m_form;

    static QImage rendered(const QString &text)
    {
        ReplyLabel label;
        label.setFont(Form1->Label1->font());
        label.setText(text);
        label.adjustSize();
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image);
        return image;
    }

    // What the label drew before it measured only what can be seen: the whole reply, with the
    // same flags, font, palette and place, sized to all of its text.
    class WholeTextLabel : public QWidget {
    public:
        WholeTextLabel(const ReplyLabel &model, const QString &text)
            : QWidget(model.parentWidget()), m_drawn(text)
        {
            m_drawn.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            m_drawn.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            setFont(model.font());
            setPalette(model.palette());
            setForegroundRole(model.foregroundRole());
            setGeometry(QRect(model.pos(), QFontMetrics(font()).size(Flags, m_drawn)));
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            style()->drawItemText(
                &painter, contentsRect(), Flags, palette(), isEnabled(), m_drawn, foregroundRole());
        }

    private:
        static constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
        QString m_drawn;
    };

    static QImage renderedAt(QWidget *widget, qreal ratio)
    {
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        widget->render(&image);
        return image;
    }

    // Whether anything but the background is drawn.
    static bool inked(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        SetFailureDisplay(ShowException);
        SetErrorBox([](const QString &text, const QString &) { QFAIL(qPrintable(text)); });
    }
    void init()
    {
        m_form = ShowForm();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void replyLabelLooks()
    {
        QCOMPARE(m_form->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(m_form->Label1->foregroundRole(), QPalette::WindowText);
        QCOMPARE(m_form->Label1->textFormat(), Qt::PlainText);
    }

    // The label shows the reply as it came: "&" is drawn, markup is not interpreted, CR, LF
    // and CR LF each break the line, tabs are expanded.
    void replyDrawnVerbatim()
    {
        const QFontMetrics metrics(m_form->Label1->font());
        QCOMPARE(rendered("A&B").width(), metrics.horizontalAdvance("A&B"));
        QVERIFY(rendered("A&B") != rendered("AB"));
        QCOMPARE(rendered("<b>x</b>").width(), metrics.horizontalAdvance("<b>x</b>"));
        QCOMPARE(rendered("a\rb"), rendered("a\nb"));
        QCOMPARE(rendered("a\r\nb"), rendered("a\nb"));
        QCOMPARE(rendered("a\nb").height(), 2 * metrics.height());
        QVERIFY(rendered("a\tb").width() > metrics.horizontalAdvance("a    b"));
        // Byte 0x9C is a letter in the board's code page, not the end of what is drawn; an
        // undefined byte is drawn as a mark, not as nothing.
        const QString withOe = ReplyText("ab\x9c"
                                         "cd\nxy",
            8);
        QVERIFY(rendered(withOe).width() > metrics.horizontalAdvance("abcd"));
        QVERIFY(rendered(withOe).height() >= 2 * metrics.height());
        QVERIFY(inked(rendered(ReplyText("\x81", 1))));
        QVERIFY(!inked(rendered(QStringLiteral(" "))));
    }

    void replyPixels_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const auto lines = [](int count, const QByteArray &line) {
            QByteArray bytes;
            while (bytes.size() < 2048)
                bytes += line + "\r\n";
            bytes.truncate(count > 0 ? std::min<int>(count * (line.size() + 2), 2048) : 2048);
            return bytes;
        };
        QByteArray alphabet(2048, Qt::Uninitialized);
        for (int i = 0; i < alphabet.size(); ++i)
            alphabet[i] = char('A' + i % 26);
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all += char(b);
        QTest::newRow("short") << QByteArray("T=21.5");
        QTest::newRow("CR LF lines") << QByteArray("T=21.5\r\nR1=1\rR2=0\n\r\nend");
        QTest::newRow("ampersands") << QByteArray("A&B&&C &R");
        QTest::newRow("markup") << QByteArray("<b>x</b><img src=/etc/passwd>");
        QTest::newRow("tabs") << QByteArray("a\tb\t\tc\r\n\td");
        QTest::newRow("1252 bytes") << all;
        QTest::newRow("2048, one line") << alphabet;
        QTest::newRow("2048 W") << QByteArray(2048, 'W');
        QTest::newRow("2048 i") << QByteArray(2048, 'i');
        QTest::newRow("2048 dots") << QByteArray(2048, '.');
        QTest::newRow("2048 kerning pairs") << QByteArray("AVATAWLTYo,r.").repeated(158);
        QTest::newRow("2048 tightly kerned") << QByteArray("L'T.").repeated(512);
        QTest::newRow("2048 tabs") << QByteArray(2047, '\t') + "x";
        QTest::newRow("2048 tabs and text") << QByteArray("x\t\tyy\t").repeated(292);
        QTest::newRow("2048 high bytes") << all.mid(127).repeated(17).left(2048);
        QTest::newRow("2048 control bytes") << QByteArray("\x01\x07\x08\x1b\x7f").repeated(409);
        QTest::newRow("undefined byte far out") << QByteArray(2040, 'W') + "\x81\x8d\x8f";
        QTest::newRow("undefined byte on line 2")
            << QByteArray("one\n") + QByteArray(2000, 'W') + "\x81" + "\nthree\nfour";
        QTest::newRow("2048, short lines") << lines(0, "R1=1 R2=0 T=21.5");
        QTest::newRow("2048, long lines") << lines(0, QByteArray(300, 'M'));
        QTest::newRow("2048, empty lines") << QByteArray("\r\n").repeated(1024);
        QTest::newRow("2048, CR only") << QByteArray("ab\r").repeated(682);
        // Soft hyphens measure some pixels alone, and draw as nothing inside a line.
        QTest::newRow("300 soft hyphens, then text") << QByteArray(300, '\xad') + "T=21.5";
        QTest::newRow("2048 soft hyphens and text") << QByteArray("\xad\xad\xadW").repeated(512);
    }

    // The group looks the same, pixel for pixel, as when the label drew the whole reply, at 1x,
    // 1.5x and 2x; the label's text and what a screen reader reads stay the whole reply.
    void replyPixels()
    {
        QFETCH(QByteArray, reply);
        const QString text = ReplyText(reply.constData(), int(reply.size()));
        ReplyLabel *label = m_form->Label1;
        label->setText(text);
        label->adjustSize();
        QCOMPARE(label->text(), text);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        QVERIFY(reader);
        QString whole = text; // all of it, its line breaks as drawn
        whole.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QCOMPARE(reader->text(QAccessible::Name), whole);

        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage shown = renderedAt(m_form->GroupBox2, ratio);
            label->hide();
            WholeTextLabel before(*label, text);
            before.show();
            const QImage expected = renderedAt(m_form->GroupBox2, ratio);
            label->show();
            if (shown != expected) {
                shown.save(QStringLiteral("replyPixels-shown.png"));
                expected.save(QStringLiteral("replyPixels-expected.png"));
            }
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("at %1x").arg(ratio)));
        }
    }

    // A reply too long and too tall for the group runs past the label's room and is cut off
    // by the group at its right and bottom edges: no red outside it, red up to its edges.
    void replyClippedByGroup()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        const QByteArray line(120, 'W');
        board.sendTo(TestNet::Panel, 7777, line + "\r\n" + line + "\r\n" + line + "\r\n" + line);
        QTRY_VERIFY(m_form->Label1->text().startsWith(QLatin1String(line)));
        const QRect group = m_form->GroupBox2->geometry();
        const QRect label(m_form->Label1->mapTo(m_form.get(), QPoint()), m_form->Label1->size());
        QVERIFY(label.right() > group.right() && label.bottom() > group.bottom());

        const QImage window = m_form->grab().toImage();
        const auto red = [&window](const QRect &area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = window.pixelColor(x, y);
                    count += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            }
            return count;
        };
        const QRect all = window.rect();
        QCOMPARE(red(QRect(QPoint(group.right() + 1, 0), all.bottomRight())), 0);
        QCOMPARE(red(QRect(QPoint(0, group.bottom() + 1), all.bottomRight())), 0);
        QVERIFY(red(QRect(group.right() - 12, label.top(), 12, group.bottom() - label.top())) > 0);
        QVERIFY(red(QRect(label.left(), group.bottom() - 6, 40, 6)) > 0);
    }

    void replyRepaintsInPlace_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("the program's") << "Windows";
        QTest::newRow("another") << "Fusion";
    }

    // Each reply repaints only the label's old and new places, and the group behind them: the
    // window then shows what a repaint of the whole window would, whether the label grew, shrank,
    // or ran over the group's frame. It shows it as soon as the reply has been handled, without
    // waiting for another turn of the event loop.
    void replyRepaintsInPlace()
    {
        QFETCH(QString, style);
        const QString before = QApplication::style()->name();
        QApplication::setStyle(style);
        const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        const QByteArray line(120, 'W');
        const QByteArray tall = line + "\r\n" + line + "\r\n" + line + "\r\n" + line;
        const auto onScreen = [&] {
            return m_form->screen()
                ->grabWindow(m_form->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        // Connected after the window's handler, so called as soon as it returns.
        QImage handled;
        const QMetaObject::Connection afterHandler
            = connect(m_form->NMUDP1, &TNMUDP::OnDataReceived, this, [&] { handled = onScreen(); });
        const auto disconnect = qScopeGuard([&] { QObject::disconnect(afterHandler); });
        for (const QByteArray &reply :
            {QByteArray("T=21.5"), QByteArray("RELAY 1 ON  T=21.5 C"), QByteArray("x"), tall,
                QByteArray("a\tb"), QByteArray("R1=1\r\nR2=0"), tall, QByteArray("ok")}) {
            handled = QImage();
            board.sendTo(TestNet::Panel, 7777, reply);
            QTRY_COMPARE(m_form->Label1->text(), ReplyText(reply.constData(), int(reply.size())));
            const QImage whole = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(handled == whole, reply.left(24).constData());
            QCOMPARE(onScreen(), whole);
        }
    }
};

QTEST_MAIN(TestReplyLabel)
#include "tst_replylabel.moc"
