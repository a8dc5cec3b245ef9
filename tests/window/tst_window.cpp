// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The control window (TForm1) in-process (offscreen), with a board and a stranger on the test
// network: its layout, keys, clicks, replies and name lookups.
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"
#include "shownform.h"
#include "testnet.h"
#include "window/replylabel.h"
#include "window/unit1.h"
#include "window/unit1design.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <dlfcn.h>

using Box = QPair<QString, QString>; // text, caption

// One line of the test network's hosts file, there for as long as the object lives.
class HostsLine {
public:
    explicit HostsLine(const QByteArray &line) : m_original(read()) { replace(line); }
    ~HostsLine() { write(m_original); }
    void replace(const QByteArray &line) { write(m_original + line + '\n'); }

private:
    static QByteArray read()
    {
        QFile hosts(QStringLiteral("/etc/hosts"));
        return hosts.open(QIODevice::ReadOnly) ? hosts.readAll() : QByteArray();
    }
    static void write(const QByteArray &contents)
    {
        QFile hosts(QStringLiteral("/etc/hosts")); // the same file, rewritten in place
        if (!hosts.open(QIODevice::WriteOnly | QIODevice::Truncate) || hosts.write(contents) < 0)
            qFatal("cannot rewrite the test network's hosts file");
    }
    QByteArray m_original;
};

class TestWindow : public QObject {
    Q_OBJECT

private:
    ShownForm m_form;
    QList<Box> m_boxes;

    QWidget *control(const char *name) { return m_form->findChild<QWidget *>(name); }
    bool waitForBox()
    {
        return QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, WaitDeadlineMs);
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
        m_form = ShowForm();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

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
        QCOMPARE(m_form->windowIcon().availableSizes(), QList<QSize> {QSize(32, 32)});
        QCOMPARE(
            m_form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
            icon.convertToFormat(QImage::Format_ARGB32));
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
    // The design's face where it is installed, else the first close sans face that is, named
    // (so Qt searches for no fallback) and used, at the design's pixel height.
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        QWidget *widget = name == "TForm1" ? m_form.get() : control(name.toLatin1());
        const QStringList faces = QStringList {Unit1Design::DesignFace} + Unit1Design::CloseFaces;
        const auto installed = std::find_if(faces.cbegin(), faces.cend(),
            [](const QString &face) { return QFontDatabase::hasFamily(face); });
        QVERIFY2(installed != faces.cend(), "no face of the design's list is installed");
        QCOMPARE(widget->font().family(), *installed);
        QCOMPARE(widget->font().pixelSize(), pixels);
        const QFontInfo used(widget->font());
        QCOMPARE(used.family(), *installed);
        QCOMPARE(used.pixelSize(), pixels);
    }

    void initialState()
    {
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("192.168.4.1"));
        QCOMPARE(m_form->Label1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), m_form->Edit1);
        QCOMPARE(m_form->Edit1->selectedText(), QStringLiteral("192.168.4.1"));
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

    void keyboard_data()
    {
        QTest::addColumn<int>("tabs"); // from the address field
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("wire");
        const struct {
            const char *caption;
            QByteArray wire;
        } buttons[] = {{"GET TEMP", "!GetAll\r"}, {"RELE1ON", "!SetR1_1\r"},
            {"RELE1OFF", "!SetR0_1\r"}, {"RELE2OFF", "!SetR0_2\r"}, {"RELE2ON", "!SetR1_2\r"}};
        const struct {
            const char *name;
            int key;
            int modifiers;
        } keys[]
            = {{"Space", Qt::Key_Space, Qt::NoModifier}, {"Return", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
        for (int tabs = 1; tabs <= 5; ++tabs) {
            for (const auto &key : keys) {
                QTest::addRow("%s, %s", buttons[tabs - 1].caption, key.name)
                    << tabs << key.key << key.modifiers << buttons[tabs - 1].wire;
            }
        }
    }
    // Keyboard only, from the start: the address typed at once replaces the selected default,
    // Tab walks to the button (the hidden GET TEMP first), and Space, Return or Enter presses it.
    void keyboard()
    {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, wire);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        QVERIFY(board.isOpen());
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(TestNet::Board));
        QCOMPARE(m_form->Edit1->text(), QString::fromLatin1(TestNet::Board));
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *button = QApplication::focusWidget();
        QVERIFY(button->inherits("QPushButton"));
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, wire);
        QVERIFY(!board.receive(200));
    }

    void addressSelection_data()
    {
        QTest::addColumn<QString>("focusBy");
        QTest::addColumn<QString>("selected");
        QTest::newRow("Tab from the last button") << "tab"
                                                  << "192.168.4.1";
        QTest::newRow("Shift+Tab from GET TEMP") << "backtab"
                                                 << "192.168.4.1";
        QTest::newRow("mouse click") << "click"
                                     << "";
    }
    // Tab into the address field selects it, to be typed over; a click places the caret.
    void addressSelection()
    {
        QFETCH(QString, focusBy);
        QFETCH(QString, selected);
        QCOMPARE(m_form->Edit1->selectedText(), QStringLiteral("192.168.4.1")); // as it starts
        if (focusBy == "tab") {
            m_form->Button5->setFocus(Qt::TabFocusReason);
            QTest::keyClick(m_form->Button5, Qt::Key_Tab);
        } else if (focusBy == "backtab") {
            m_form->Button1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(m_form->Button1, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            m_form->Button2->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(m_form->Edit1, Qt::LeftButton, {}, QPoint(3, 10));
        }
        QCOMPARE(QApplication::focusWidget(), m_form->Edit1);
        QCOMPARE(m_form->Edit1->selectedText(), selected);
        if (focusBy == "click")
            QCOMPARE(m_form->Edit1->cursorPosition(), 0);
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
        QCOMPARE(got->fromIP, QString::fromLatin1(TestNet::Panel));
        QCOMPARE(got->fromPort, quint16(7777));
        QVERIFY(!board.receive(200));
        QVERIFY(m_boxes.isEmpty());
    }

    void addressEditedBetweenPresses()
    {
        Peer first(Peer::BoardSide, TestNet::Board, 7777);
        Peer second(Peer::BoardSide, TestNet::Stranger, 7777);
        m_form->Edit1->setText(TestNet::Board);
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        m_form->Edit1->setText(TestNet::Stranger);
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
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        Peer stranger(Peer::BoardSide, TestNet::Stranger, 5000);
        m_form->Edit1->setText(TestNet::Board);
        board.sendTo(TestNet::Panel, 7777, "T=21.5\r\n");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("T=21.5\r\n"));
        QVERIFY(m_form->Label1->height() > 2 * QFontMetrics(m_form->Label1->font()).height() - 4);

        board.sendTo(TestNet::Panel, 7777, QByteArray("R1=1\0junk", 9));
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("R1=1"));
        QSignalSpy arrivals(m_form->NMUDP1, &TNMUDP::OnDataReceived);
        stranger.sendTo(TestNet::Panel, 7777, "spoofed");
        QVERIFY(arrivals.wait());
        QCOMPARE(arrivals.first().at(2).toString(), QString::fromLatin1(TestNet::Stranger));
        QCOMPARE(m_form->Label1->text(), QStringLiteral("R1=1"));

        board.sendTo(TestNet::Panel, 7777, QByteArray());
        QTRY_COMPARE(m_form->Label1->text(), QString());
        QVERIFY(m_boxes.isEmpty());
    }

    // A board at the address the field starts with may speak before any press.
    void replyBeforeAnyPress()
    {
        Peer board(Peer::BoardSide, "192.168.4.1", 7777);
        board.sendTo(TestNet::Panel, 7777, "hello");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("hello"));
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
        QTest::newRow("dotted board") << TestNet::Board << "board";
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
        QTest::newRow("blanks") << "   " << null;
        QTest::newRow("blanks and tabs around a name") << " \tboard.test\t "
                                                       << "board";
        QTest::newRow("part over 255") << "256.1.1.1" << canceled;
        QTest::newRow("five parts") << "1.1.1.1.1" << canceled;
        QTest::newRow("negative") << "-1" << canceled;
        QTest::newRow("IPv6 loopback") << "::1" << canceled;
        QTest::newRow("name with only IPv6") << "v6only.test" << canceled;
        QTest::newRow("300-character name") << QString(300, 'a') << canceled;
        QTest::newRow("blanks around address")
            << QStringLiteral(" %1 ").arg(TestNet::Board) << "board";
        QTest::newRow("trailing dot") << "board.test." << canceled;
        QTest::newRow("blank inside") << "board test" << canceled;
        QTest::newRow("URL") << "http://board.test" << canceled;
        QTest::newRow("with port") << QStringLiteral("%1:7777").arg(TestNet::Board) << canceled;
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
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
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

        m_form->Edit1->setText(TestNet::Board);
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        const auto next = board.receive();
        QVERIFY(next);
        QCOMPARE(next->bytes, QByteArray("!SetR0_1\r"));
    }

    // The window destroyed while a lookup waits: the answer finds no endpoint, nothing goes out.
    void closedWhileLookupWaits()
    {
        qputenv("VARNEX_SLOW_NAME", "slow-board.test");
        qputenv("VARNEX_SLOW_MS", "400");
        qputenv("VARNEX_SLOW_ADDR", TestNet::Board);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText("slow-board.test");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        m_form->close();
        cleanup();
        QVERIFY(!board.receive(1000));
        QVERIFY(m_boxes.isEmpty());
    }

    // A name server that never answers, and a user who presses again and again: the lookups
    // take at most two threads, one box at a time tells of the failures, and the command then
    // pressed for a written-out address still reaches the board.
    void pressesAgainstDeadNameServer()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.neverAnswer("board.dead.test");
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        SetErrorBox({});
        const int threadsBefore = Threads();
        int mostThreads = threadsBefore;
        int mostBoxes = 0;
        QPointer<QMessageBox> lastSeen; // a box may be made where the last one was
        QStringList texts;
        QTimer watch; // runs inside the boxes' own loops too
        connect(&watch, &QTimer::timeout, this, [&] {
            mostThreads = qMax(mostThreads, Threads());
            const QWidgetList windows = QApplication::topLevelWidgets();
            int open = 0;
            for (QWidget *window : windows) {
                auto *box = qobject_cast<QMessageBox *>(window);
                if (!box || !box->isVisible())
                    continue;
                ++open;
                if (box != lastSeen) {
                    lastSeen = box;
                    texts << box->text();
                }
            }
            mostBoxes = qMax(mostBoxes, open);
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        watch.start(20);
        m_form->Edit1->setText("board.dead.test");
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        m_form->Edit1->setText(TestNet::Board);
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        const auto got = board.receive(20000);
        QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty() && !QApplication::activeModalWidget(), 20000);
        watch.stop();
        SetErrorBox([this](const QString &t, const QString &c) { m_boxes << Box(t, c); });
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR0_1\r"));
        QVERIFY(!board.receive(200));
        QCOMPARE(mostBoxes, 1);
        QCOMPARE(texts, QStringList {"Host Lookup Canceled."});
        QVERIFY2(mostThreads <= threadsBefore + 2,
            qPrintable(
                QStringLiteral("%1 threads, %2 before").arg(mostThreads).arg(threadsBefore)));
    }

    // A name is looked up at every press: a board that moved gets the next command at its new
    // address (the test network's hosts file is changed between two presses a second apart).
    void lookedUpAtEveryPress()
    {
        HostsLine moving(QByteArray(TestNet::Board) + " moving.test");
        Peer before(Peer::BoardSide, TestNet::Board, 7777);
        Peer after(Peer::BoardSide, TestNet::Stranger, 7777);
        m_form->Edit1->setText("moving.test");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QVERIFY(before.receive());
        moving.replace(QByteArray(TestNet::Stranger) + " moving.test");
        QTest::qWait(1000);
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        const auto got = after.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR0_1\r"));
        QVERIFY(!before.receive(200));
        QVERIFY(m_boxes.isEmpty());
    }

    // A name with several IPv4 addresses: the command goes to the first, and only there.
    void severalAddressesFirstOnly()
    {
        Peer first(Peer::BoardSide, TestNet::Board, 7777);
        Peer second(Peer::BoardSide, TestNet::Stranger, 7777);
        m_form->Edit1->setText("two.test");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QVERIFY(first.receive());
        QVERIFY(!second.receive(300));
    }

    // The window stays live while a press waits for its lookup: a reply shows meanwhile, and
    // the command follows when the answer comes.
    void replyWhileLookupWaits()
    {
        qputenv("VARNEX_SLOW_NAME", "slow-board.test");
        qputenv("VARNEX_SLOW_MS", "1500");
        qputenv("VARNEX_SLOW_ADDR", TestNet::Board);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        QTest::mouseClick(m_form->Button2, Qt::LeftButton); // the board is now the last sent to
        QVERIFY(board.receive());
        m_form->Edit1->setText("slow-board.test");
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        board.sendTo(TestNet::Panel, 7777, "meanwhile");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("meanwhile"));
        QVERIFY(!board.receive(0)); // the lookup has not answered yet
        const auto got = board.receive(5000);
        qunsetenv("VARNEX_SLOW_NAME");
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR0_1\r"));
    }

    // An open error box does not stop the label: a reply that arrives meanwhile shows at once.
    void replyWhileErrorBoxOpen()
    {
        SetErrorBox({});
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        QTest::mouseClick(m_form->Button2, Qt::LeftButton); // the board is now the last sent to
        QVERIFY(board.receive());
        m_form->Edit1->setText("0.0.0.0");
        bool boxOpen = false, shownWhileOpen = false;
        QTimer::singleShot(50, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            boxOpen = box != nullptr;
            board.sendTo(TestNet::Panel, 7777, "while the box is open");
            shownWhileOpen = QTest::qWaitFor(
                [&] { return m_form->Label1->text() == "while the box is open"; }, WaitDeadlineMs);
            if (box)
                QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton); // returns once the box is closed
        SetErrorBox([this](const QString &t, const QString &c) { m_boxes << Box(t, c); });
        QVERIFY(boxOpen);
        QVERIFY(shownWhileOpen);
    }

    // The system refuses a send: the box gives its reason, and the next press goes out.
    void sendRefused()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        qputenv("VARNEX_FAIL_SENDTO", "105");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        qunsetenv("VARNEX_FAIL_SENDTO");
        QCOMPARE(m_boxes,
            QList<Box> {
                Box(QStringLiteral("Cannot send to %1 port 7777: No buffer space available.")
                        .arg(TestNet::Board),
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
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        board.sendTo(TestNet::Panel, 7777, "first");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("first"));

        failReceives(1);
        board.sendTo(TestNet::Panel, 7777, "lost");
        QTRY_COMPARE(failReceives(-1), 0);
        QCOMPARE(m_form->Label1->text(), QStringLiteral("first"));
        QVERIFY(m_boxes.isEmpty());

        board.sendTo(TestNet::Panel, 7777, "later");
        QTRY_COMPARE(m_form->Label1->text(), QStringLiteral("later"));
    }

    void untrustedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const QByteArray &reply) {
            QTest::newRow(name) << reply << QString::fromLatin1(reply);
        };
        row("markup", "<b>x</b><img src=/etc/passwd>");
        row("link", "<a href=\"http://example.com\">click</a>");
        row("ampersand", "A&B");
        row("double ampersand", "A&&B");
        row("accelerator", "&R");
        row("control bytes", "\x01\x07\x08\x1b[31mred\x7f");
        row("2048 bytes, one line", QByteArray(2048, 'W'));
        QTest::newRow("high bytes") << QByteArray("\x80\x9c\x9d\x9f\xa0\xff")
                                    << QStringLiteral("\u20ac\u0153\ufffd\u0178\u00a0\u00ff");
    }
    // Whatever arrives is text: no rich text, no links, no shortcuts, nothing interpreted.
    void untrustedReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        m_form->Edit1->setText(TestNet::Board);
        board.sendTo(TestNet::Panel, 7777, reply);
        QTRY_COMPARE(m_form->Label1->text(), text);
        QCOMPARE(m_form->Label1->textFormat(), Qt::PlainText);
        QCOMPARE(m_form->Label1->findChild<QTextDocument *>(), nullptr);
        QCOMPARE(m_form->Label1->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!m_form->Label1->openExternalLinks());
        // The label fits a reply that fits in the group; a longer one it measures only as far as
        // can be seen, and still reaches past the group's edge, which cuts it off.
        const int whole
            = QFontMetrics(m_form->Label1->font()).size(Qt::TextExpandTabs, text).width();
        const int room = m_form->GroupBox2->width() - m_form->Label1->x();
        if (whole <= room)
            QCOMPARE(m_form->Label1->width(), whole);
        else
            QVERIFY(m_form->Label1->width() > room);

        // An "&R" in a reply is no shortcut: Alt+R moves nothing and sends nothing.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(m_form.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(!board.receive(100));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
