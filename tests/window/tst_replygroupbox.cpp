// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The group around the reply (ReplyGroupBox), offscreen: it looks as a plain group box does.
#include "window/replygroupbox.h"

#include <QGroupBox>
#include <QImage>
#include <QRegion>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

class TestReplyGroupBox : public QObject {
    Q_OBJECT

    // A plain group box, whose look the group must keep.
    class PlainGroupBox : public QGroupBox {
    public:
        using QGroupBox::initStyleOption;
    };

    // What a repaint of this part of the widget draws, on white.
    static QImage rendered(QWidget &widget, const QRect &area)
    {
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        widget.render(&image, area.topLeft(), QRegion(area));
        return image;
    }

private slots:
    void looksAsAGroup_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("area"); // what is repainted
        for (const char *style : {"Windows", "Fusion"}) {
            for (const char *area : {"whole", "title", "frame's bottom", "inside"})
                QTest::addRow("%s, %s", style, area) << style << area;
        }
    }
    // Whatever part of it is repainted, the group draws what a plain group box draws there: its
    // title and frame (the program's Windows style skips only repaints wholly inside them).
    void looksAsAGroup()
    {
        QFETCH(QString, style);
        QFETCH(QString, area);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        ReplyGroupBox ours;
        PlainGroupBox plain;
        QWidget bare; // the background alone
        for (QGroupBox *box : {static_cast<QGroupBox *>(&ours), static_cast<QGroupBox *>(&plain)})
            box->setTitle(QStringLiteral("COMMAND"));
        for (QWidget *widget :
            {static_cast<QWidget *>(&ours), static_cast<QWidget *>(&plain), &bare}) {
            widget->setStyle(look.get());
            widget->resize(320, 120);
        }
        QCOMPARE(ours.style()->name(), style.toLower());

        QStyleOptionGroupBox option;
        plain.initStyleOption(&option);
        const QRect contents = look->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &plain);
        QVERIFY(!contents.isEmpty());
        QRect repainted = plain.rect();
        if (area == "title")
            repainted.setBottom(contents.top() - 1);
        else if (area == "frame's bottom")
            repainted.setTop(contents.bottom() - 4);
        else if (area == "inside")
            repainted = contents.adjusted(4, 4, -4, -4);

        const QImage expected = rendered(plain, repainted);
        if (area != "inside")
            QVERIFY(expected != rendered(bare, repainted)); // the title or the frame is there
        const QImage shown = rendered(ours, repainted);
        if (shown != expected) {
            shown.save(QStringLiteral("looksAsAGroup-shown.png"));
            expected.save(QStringLiteral("looksAsAGroup-expected.png"));
        }
        QVERIFY(shown == expected);
    }
};

QTEST_MAIN(TestReplyGroupBox)
#include "tst_replygroupbox.moc"
