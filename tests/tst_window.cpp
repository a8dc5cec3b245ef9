// The control window in-process (offscreen), with a board and a stranger on the test network.
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/tnmudp.h"
#include "peer.h"
#include "window/replylabel.h"
#include "window/unit1.h"
#include "window/unit1design.h"

#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <dlfcn.h>
#include <memory>

using Box = QPair<QString, QString>; // text, caption

class TestWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> m_form;
    QList<Box> m_boxes;

    QWidget *control(const char *name) { return m_form->findChild<QWidget *>(name); }
    bool waitForBox()
    {
        return QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, 8000);
    }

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

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        SetFailureDisplay(ShowException);
        SetErrorBox(
            [this](const QString &text, const QString &caption) { m_boxes << Box(text, caption); });
    }
    void init()
    {
        m_boxes.clear();
        m_form = std::make_unique<TForm1>();
        Form1 = m_form.get();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup()
    {
        Form1 = nullptr;
        m_form.reset();
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "TForm1" << QRect(20, 8, 365, 49) << "IP  ESP8266";
        QTest::newRow("Edit1") << "Edit1"
                               << "GroupBox1" << QRect(28, 16, 193, 21) << "192.168.4.1";
        QTest::newRow("GroupBox2") << "GroupBox2"
                                   << "TForm1" << QRect(20, 80, 365, 93) << "COMMAND";
        QTest::newRow("Label1") << "Label1"
                                << "GroupBox2" << QRect(13, 56, 3, 16) << "";
        QTest::newRow("Button1") << "Button1"
                                 << "GroupBox2" << QRect(16, 124, 69, 25) << "GET TEMP";
        QTest::newRow("Button2") << "Button2"
                                 << "GroupBox2" << QRect(12, 24, 69, 25) << "RELE1ON";
        QTest::newRow("Button3") << "Button3"
                                 << "GroupBox2" << QRect(92, 24, 69, 25) << "RELE1OFF";
        QTest::newRow("Button4") << "Button4"
                                 << "GroupBox2" << QRect(284, 24, 69, 25) << "RELE2OFF";
        QTest::newRow("Button5") << "Button5"
                                 << "GroupBox2" << QRect(208, 24, 69, 25) << "RELE2ON";
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QWidget *widget = control(name.toLatin1());
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(
            widget->property(widget->inherits("QGroupBox") ? "title" : "text").toString(), caption);
    }

    void window()
    {
        QCOMPARE(m_form->windowTitle(),
            QStringLiteral("VARNEX  V1.0    22.04.2015  support@varnex.example"));
        QCOMPARE(m_form->pos(), QPoint(192, 107));
        QCOMPARE(m_form->size(), QSize(407, 189));
        QCOMPARE(m_form->minimumSize(), QSize(407, 189));
        QCOMPARE(m_form->maximumSize(), QSize(407, 189));
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);

        // The program's own icon: one 32 x 32 picture in 16 colours.
        QVERIFY(!m_form->windowIcon().isNull());
        const QImage icon(QStringLiteral(":/icons/varnex.png"));
        QCOMPARE(icon.size(), QSize(32, 32));
        QVERIFY(icon.colorCount() > 0 && icon.colorCount() <= 16);
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixels");
        QTest::newRow("window") << "TForm1" << 11;
        QTest::newRow("field") << "Edit1" << 11;
        QTest::newRow("button") << "Button2" << 11;
        QTest::newRow("reply label") << "Label1" << 13;
    }
    // The design's face first; where it is missing, a close sans face at the same pixel height.
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        QWidget *widget = name == "TForm1" ? m_form.get() : control(name.toLatin1());
        QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(widget->font().pixelSize(), pixels);
        const QFontInfo used(widget->font());
        QCOMPARE(used.pixelSize(), pixels);
        const QStringList faces = QStringList {Unit1Design::DesignFace} + Unit1Design::CloseFaces;
        QVERIFY2(faces.contains(used.family()), qPrintable(used.family()));
    }

    void replyLabelLooks()
    {
        QCOMPARE(m_form->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(m_form->Label1->foregroundRole(), QPalette::WindowText);
        QCOMPARE(m_form->Label1->textFormat(), Qt::PlainText);
    }

    void initialState()
    {
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("192.168.4.1"));
        QCOMPARE(m_form->Label1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), m_form->Edit1);
    }

    // GET TEMP sits below the group's lower edge: on no pixel of the window.
    void getTempOutOfSight()
    {
        QVERIFY(m_form->Button1->isEnabled());
        QVERIFY(m_form->Button1->visibleRegion().isEmpty());
        QVERIFY(!m_form->Button2->visibleRegion().isEmpty());
        QCOMPARE(m_form->childAt(16 + 20 + 5, 124 + 80 + 5), nullptr);
    }

    void tabOrder()
    {
        QStringList order;
        QWidget *w = m_form->Edit1;
        for (int i = 0; i < 6; ++i) {
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled());
            order << w->objectName();
        }
        QCOMPARE(
            order, (QStringList {"Button1", "Button2", "Button3", "Button4", "Button5", "Edit1"}));
    }

    // Tab from the field reaches the hidden GET TEMP first; Space on it sends "!GetAll".
    void getTempByKeyboard()
    {
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        QVERIFY(board.isOpen());
        m_form->Edit1->setText("192.0.2.2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->Button1);
        QTest::keyClick(m_form->Button1, Qt::Key_Space);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!GetAll\r"));
        QVERIFY(!board.receive(200));
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("RELE1ON") << "Button2" << QByteArray::fromHex("21 53 65 74 52 31 5F 31 0D");
        QTest::newRow("RELE1OFF") << "Button3" << QByteArray("!SetR0_1\r");
        QTest::newRow("RELE2ON") << "Button5" << QByteArray("!SetR1_2\r");
        QTest::newRow("RELE2OFF") << "Button4" << QByteArray("!SetR0_2\r");
    }
    // With the address as it starts, a click goes from port 7777 to the board at 192.168.4.1.
    void clicks()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, wire);
        Peer board(Peer::BoardSide, "192.168.4.1", 7777);
        QVERIFY(board.isOpen());
        QTest::mouseClick(control(button.toLatin1()), Qt::LeftButton);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, wire);
        QCOMPARE(got->fromIP, QStringLiteral("192.0.2.1"));
        QCOMPARE(got->fromPort, quint16(7777));
        QVERIFY(!board.receive(200));
        QVERIFY(m_boxes.isEmpty());
    }

    void addressEditedBetweenPresses()
    {
        Peer first(Peer::BoardSide, "192.0.2.2", 7777);
        Peer second(Peer::BoardSide, "192.0.2.3", 7777);
        m_form->Edit1->setText("192.0.2.2");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        m_form->Edit1->setText("192.0.2.3");
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        const auto a = first.receive();
        const auto b = second.receive();
        QVERIFY(a && b);
        QCOMPARE(a->bytes, QByteArray("!SetR1_1\r"));
        QCOMPARE(b->bytes, QByteArray("!SetR0_1\r"));
        QVERIFY(!first.receive(200));
    }

    // Replies from the board replace the label's text; a stranger's never show.
    void replies()
    {
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        Peer stranger(Peer::BoardSide, "192.0.2.3", 5000);
        m_form->Edit1->setText("192.0.2.2");
        board.sendTo("192.0.2.1", 7777, "T=21.5\r\n");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("T=21.5\r\n"));
        QVERIFY(m_form->Label1->height() > 2 * QFontMetrics(m_form->Label1->font()).height() - 4);

        board.sendTo("192.0.2.1", 7777, QByteArray("R1=1\0junk", 9));
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("R1=1"));
        QSignalSpy arrivals(m_form->NMUDP1, &TNMUDP::OnDataReceived);
        stranger.sendTo("192.0.2.1", 7777, "spoofed");
        QVERIFY(arrivals.wait());
        QCOMPARE(arrivals.first().at(2).toString(), QStringLiteral("192.0.2.3"));
        QCOMPARE(m_form->Label1->text(), QStringLiteral("R1=1"));

        board.sendTo("192.0.2.1", 7777, QByteArray());
        QTRY_COMPARE(m_form->Label1->text(), QString());
        QVERIFY(m_boxes.isEmpty());
    }

    // A board at the address the field starts with may speak before any press.
    void replyBeforeAnyPress()
    {
        Peer board(Peer::BoardSide, "192.168.4.1", 7777);
        board.sendTo("192.0.2.1", 7777, "hello");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("hello"));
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
        // Byte 0x9C ends a text for Qt's drawing; the reply must still be drawn whole.
        QVERIFY(
            rendered(QStringLiteral("ab\u009ccd\nxy")).width() > metrics.horizontalAdvance("abcd"));
        QVERIFY(rendered(QStringLiteral("ab\u009ccd\nxy")).height() >= 2 * metrics.height());
    }

    // What the user may type, each row run through the real form: the datagram reaches the
    // board, or comes back to the panel itself (a loopback address), or a box says why not.
    // Then the window still works. Names resolve only through the test network's hosts file.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("outcome"); // "board", "self", or the error box's text
        const QString null = QStringLiteral("Null Remote Address.");
        const QString canceled = QStringLiteral("Host Lookup Canceled.");
        QTest::newRow("dotted board") << "192.0.2.2"
                                      << "board";
        QTest::newRow("board by name") << "board.test"
                                       << "board";
        QTest::newRow("name in capitals") << "BOARD.TEST"
                                          << "board";
        QTest::newRow("short loopback") << "127.1"
                                        << "self";
        QTest::newRow("hex loopback") << "0x7f.1"
                                      << "self";
        QTest::newRow("localhost") << "localhost"
                                   << "self";
        QTest::newRow("empty") << "" << null;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << null;
        QTest::newRow("0") << "0" << null;
        QTest::newRow("name for 0.0.0.0") << "null.test" << null;
        QTest::newRow("blanks") << "   " << canceled;
        QTest::newRow("part over 255") << "256.1.1.1" << canceled;
        QTest::newRow("five parts") << "1.1.1.1.1" << canceled;
        QTest::newRow("negative") << "-1" << canceled;
        QTest::newRow("IPv6 loopback") << "::1" << canceled;
        QTest::newRow("name with only IPv6") << "v6only.test" << canceled;
        QTest::newRow("300-character name") << QString(300, 'a') << canceled;
        QTest::newRow("blanks around address") << " 192.0.2.2 "
                                               << "board"; // via the lookup
        QTest::newRow("trailing dot") << "board.test." << canceled;
        QTest::newRow("blank inside") << "board test" << canceled;
        QTest::newRow("URL") << "http://board.test" << canceled;
        QTest::newRow("with port") << "192.0.2.2:7777" << canceled;
        QTest::newRow("non-ASCII") << QStringLiteral("реле.test") << canceled;
        QTest::newRow("format characters") << "%s%n%x" << canceled;
        QTest::newRow("reserved .invalid") << "relay.invalid" << canceled;
        QTest::newRow("three parts") << "1.2.3"
                                     << "Cannot send to 1.2.0.3 port 7777: Network is unreachable.";
        QTest::newRow("no route") << "10.9.9.9"
                                  << "Cannot send to 10.9.9.9 port 7777: Network is unreachable.";
        QTest::newRow("broadcast")
            << "255.255.255.255"
            << "Cannot send to 255.255.255.255 port 7777: Network is unreachable.";
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, outcome);
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText(address);
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        if (outcome == "board") {
            const auto got = board.receive();
            QVERIFY(got);
            QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        } else if (outcome == "self") {
            QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("!SetR1_1\r"));
        } else {
            QVERIFY(waitForBox());
            QCOMPARE(m_boxes, QList<Box> {Box(outcome, QStringLiteral("tst_window"))});
            QVERIFY(!board.receive(200));
        }
        QTest::qWait(50);
        QCOMPARE(m_boxes.size(), outcome == "board" || outcome == "self" ? 0 : 1);

        m_form->Edit1->setText("192.0.2.2");
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        const auto next = board.receive();
        QVERIFY(next);
        QCOMPARE(next->bytes, QByteArray("!SetR0_1\r"));
    }

    // Closing while a lookup waits: the answer finds no window and nothing goes out.
    void closedWhileLookupWaits()
    {
        qputenv("VARNEX_SLOW_NAME", "slow-board.test");
        qputenv("VARNEX_SLOW_MS", "400");
        qputenv("VARNEX_SLOW_ADDR", "192.0.2.2");
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("slow-board.test");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        m_form->close();
        cleanup();
        QVERIFY(!board.receive(1000));
        QVERIFY(m_boxes.isEmpty());
    }

    // The system refuses a send: the box gives its reason, and the next press goes out.
    void sendRefused()
    {
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        qputenv("VARNEX_FAIL_SENDTO", "105");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        qunsetenv("VARNEX_FAIL_SENDTO");
        QCOMPARE(m_boxes,
            QList<Box> {Box(QStringLiteral("Cannot send to 192.0.2.2 port 7777: No buffer "
                                           "space available."),
                QStringLiteral("tst_window"))});
        QVERIFY(!board.receive(200));
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QVERIFY(board.receive());
        QCOMPARE(m_boxes.size(), 1);
    }

    // A receive that fails leaves the label as it was, shows nothing, and later datagrams show.
    void receiveFails()
    {
        const auto failReceives
            = reinterpret_cast<int (*)(int)>(dlsym(RTLD_DEFAULT, "varnex_shim_fail_receives"));
        QVERIFY2(failReceives, "the fault shim is not loaded");
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        board.sendTo("192.0.2.1", 7777, "first");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("first"));

        failReceives(1);
        board.sendTo("192.0.2.1", 7777, "lost");
        QTRY_COMPARE(failReceives(-1), 0);
        QCOMPARE(m_form->Label1->text(), QStringLiteral("first"));
        QVERIFY(m_boxes.isEmpty());

        board.sendTo("192.0.2.1", 7777, "later");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("later"));
    }

    void untrustedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("markup") << QByteArray("<b>x</b><img src=/etc/passwd>");
        QTest::newRow("link") << QByteArray("<a href=\"http://example.com\">click</a>");
        QTest::newRow("ampersand") << QByteArray("A&B");
        QTest::newRow("double ampersand") << QByteArray("A&&B");
        QTest::newRow("accelerator") << QByteArray("&R");
        QTest::newRow("control bytes") << QByteArray("\x01\x07\x08\x1b[31mred\x7f");
        QTest::newRow("high bytes") << QByteArray("\x80\x9f\xa0\xff");
        QTest::newRow("2048 bytes, one line") << QByteArray(2048, 'W');
    }
    // Whatever arrives is text: no rich text, no links, no shortcuts, nothing interpreted.
    void untrustedReplies()
    {
        QFETCH(QByteArray, reply);
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        board.sendTo("192.0.2.1", 7777, reply);
        const QString text = QString::fromLatin1(reply);
        QTRY_COMPARE(m_form->Label1->text(), text);
        QCOMPARE(m_form->Label1->textFormat(), Qt::PlainText);
        QCOMPARE(m_form->Label1->findChild<QTextDocument *>(), nullptr);
        QCOMPARE(m_form->Label1->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!m_form->Label1->openExternalLinks());
        QCOMPARE(m_form->Label1->width(),
            QFontMetrics(m_form->Label1->font()).size(Qt::TextExpandTabs, text).width());

        // An "&R" in a reply is no shortcut: Alt+R moves nothing and sends nothing.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(m_form.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(!board.receive(100));
    }

    // The real error box: modal, error icon, one OK, the title as caption, text shown as text.
    void realErrorBox()
    {
        SetErrorBox({});
        QString text, title;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality = Qt::NonModal;
        QTimer::singleShot(50, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            title = box->windowTitle();
            format = box->textFormat();
            icon = box->icon();
            buttons = box->standardButtons();
            modality = box->windowModality();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Dispatch([] { throw Exception(QStringLiteral("<b>bold</b> &amp; more")); });
        SetErrorBox([this](const QString &t, const QString &c) { m_boxes << Box(t, c); });
        QCOMPARE(text, QStringLiteral("<b>bold</b> &amp; more."));
        QCOMPARE(title, QStringLiteral("tst_window"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(modality, Qt::ApplicationModal);
    }

    void errorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "Null Remote Address"
                                << "Null Remote Address.";
        QTest::newRow("digit") << "Unknown Error No. 97"
                               << "Unknown Error No. 97.";
        QTest::newRow("bang") << "ok!"
                              << "ok!";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("paren") << "(x)"
                               << "(x)";
        QTest::newRow("blank") << "x "
                               << "x ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ErrorText(message), text);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("PANEL.EXE") << "/opt/board tools/PANEL.EXE"
                                   << "Panel";
        QTest::newRow("varnex") << "/usr/bin/varnex"
                                << "varnex";
        QTest::newRow("two dots") << "/x/Relay.Panel.bin"
                                  << "Relay";
        QTest::newRow("upper, no dot") << "VARNEX"
                                       << "Varnex";
    }
    void applicationTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(file), title);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
