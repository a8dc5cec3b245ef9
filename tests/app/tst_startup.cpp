// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Start-up through the real entry routine, in-process (offscreen): the normal start, a socket
// that cannot be made, a port that another program holds, and what the start-up guard shows.
#include "app/errordisplay.h"
#include "app/startup.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"
#include "testnet.h"
#include "window/unit1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGroupBox>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>

using Step = std::function<void()>;

struct Box {
    QString text;
    QString caption;
    bool windowShown; // the control window on screen (shown and exposed) as the box came
};

class TestStartup : public QObject {
    Q_OBJECT

private:
    QList<Box> m_boxes;
    static inline QStringList s_logged; // the program's log lines (not Qt's own notes)

    // Keeps the program's log lines in s_logged while it lives.
    static auto logKept()
    {
        s_logged.clear();
        const auto before
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
                  if (m.startsWith(QLatin1String("tst_startup: ")))
                      s_logged << m;
              });
        return qScopeGuard([before] { qInstallMessageHandler(before); });
    }

    void record(const QString &text, const QString &caption)
    {
        const bool onScreen = Form1 && Form1->isVisible() && Form1->windowHandle()->isExposed();
        m_boxes << Box {text, caption, onScreen};
    }

    // The controls of the window that reach into their group's title or frame: seen inside the
    // group, yet not wholly inside its contents.
    static QStringList controlsOverTitles()
    {
        QStringList over;
        for (const QGroupBox *group : Form1->findChildren<QGroupBox *>()) {
            QStyleOptionGroupBox option; // as QGroupBox makes it for its own painting
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect contents = group->style()->subControlRect(
                QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group);
            for (const QWidget *control :
                group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                const QRect at = control->geometry();
                if (at.intersects(group->rect()) && !contents.contains(at))
                    over << group->title() + " / " + control->objectName();
            }
        }
        return over;
    }

    // Runs the program with whileRunning called once the event loop is going; it must not
    // leave the window open.
    int run(const std::function<void()> &whileRunning)
    {
        QObject guard; // drops the call when no event loop ran
        QTimer::singleShot(0, &guard, [&] {
            whileRunning();
            if (Form1)
                Form1->close();
        });
        return RunApplication();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        // A name the system's resolver hangs on for a minute, as it may behind dead name
        // servers: its lookup is given up only after its 30 seconds. Set once for the whole run,
        // as lookup threads read it.
        qputenv("VARNEX_SLOW_NAME", "board.dead.test");
        qputenv("VARNEX_SLOW_MS", "60000");
        SetErrorBox([this](const QString &text, const QString &caption) { record(text, caption); });
    }
    void init() { m_boxes.clear(); }

    // These tests run on the event loop the program runs on (Qt's own, not GLib's), set up here
    // as main() sets it up (support/shippedloop.cpp); that the program's own main() does so is
    // seen end to end (tst_e2e's eventLoop).
    void shippedEventLoop()
    {
        const QByteArray loop = QAbstractEventDispatcher::instance()->metaObject()->className();
        QVERIFY2(!loop.contains("Glib"), loop.constData());
    }

    void normalStart()
    {
        QPoint position;
        QString field;
        QStringList overlaps {"(not looked at)"};
        const int code = run([&] {
            QVERIFY(Form1 && Form1->isVisible());
            position = Form1->pos();
            field = Form1->Edit1->text();
            overlaps = controlsOverTitles();
        });
        QCOMPARE(code, 0);
        QCOMPARE(position, QPoint(192, 107));
        QCOMPARE(field, QStringLiteral("192.168.4.1"));
        // The look the layout was made for, which draws a group's title on its frame line: in
        // other styles (Fusion) the title takes a band above the frame, and the address field
        // runs into it.
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1String(", "))));
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(Form1, nullptr);
    }

    // No socket: one box with the system's error number, no window, exit code 0.
    void socketCannotBeMade()
    {
        qputenv("VARNEX_FAIL_UDP_SOCKET", "24");
        bool ranLoop = false;
        const int code = run([&] { ranLoop = true; });
        qunsetenv("VARNEX_FAIL_UDP_SOCKET");
        QCOMPARE(code, 0);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Unknown Error No. 24."));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("tst_startup"));
        QVERIFY(!m_boxes[0].windowShown);
        QVERIFY(!ranLoop);
        const auto windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(
            windows.begin(), windows.end(), [](QWidget *w) { return w->inherits("TForm1"); }));
    }

    // Port 7777 held elsewhere: the window comes up, and once it is on screen the box says what
    // that means (a box before it would come up beside a window not yet managed). Commands
    // still go out, from another port; a reply to that port shows, one to 7777 cannot.
    void portTaken()
    {
        Peer holder(Peer::PanelSide, "0.0.0.0", 7777);
        QVERIFY(holder.isOpen());
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        std::optional<Peer::Datagram> sent;
        QString shown;
        const int code = run([&] {
            QVERIFY(QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, WaitDeadlineMs));
            Form1->Edit1->setText(QString::fromLatin1(TestNet::Board));
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            sent = board.receive();
            if (!sent)
                return;
            board.sendTo(TestNet::Panel, 7777, "to port 7777");
            board.sendTo(TestNet::Panel, sent->fromPort, "to the sender's port");
            if (QTest::qWaitFor([&] { return !Form1->Label1->text().isEmpty(); }, WaitDeadlineMs))
                shown = Form1->Label1->text();
        });
        QCOMPARE(code, 0);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text,
            QStringLiteral("Cannot listen on local port 7777: Address already in use. Commands "
                           "still go out, from a port the system picks; replies the board sends "
                           "to port 7777 cannot arrive until the panel is restarted, while "
                           "replies to the port a command came from still show."));
        QVERIFY(m_boxes[0].windowShown);
        QVERIFY(sent);
        QCOMPARE(sent->bytes, QByteArray("!SetR1_1\r"));
        QVERIFY(sent->fromPort != 7777);
        QCOMPARE(shown, QStringLiteral("to the sender's port"));
        const auto atHolder = holder.receive(1000);
        QVERIFY(atHolder);
        QCOMPARE(atHolder->bytes, QByteArray("to port 7777"));
    }

    void closeWhileLookupWaits_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("closes");
        QTest::newRow("name answered late") << true << 1;
        QTest::newRow("name never answered") << false << 1;
        QTest::newRow("closed twice") << true << 2;
    }
    // Closing the window right after a press for a name still out: the window stays, busy,
    // until the command has gone out or its failure has been shown over it; then the program
    // ends. Closed a second time meanwhile, it ends at once, and the command never goes.
    void closeWhileLookupWaits()
    {
        QFETCH(bool, answered);
        QFETCH(int, closes);
        NameServer names;
        QVERIFY(names.isOpen());
        if (answered)
            names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(1500));
        else
            names.neverAnswer("board.late.test");
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        bool shownAfterClose = false, busy = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            Form1->Edit1->setText("board.late.test");
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            for (int i = 0; i < closes; ++i)
                Form1->close();
            shownAfterClose = Form1->isVisible();
            busy = Form1->cursor().shape() == Qt::BusyCursor;
        });
        QCOMPARE(RunApplication(), 0);
        if (closes == 2) {
            QVERIFY(!shownAfterClose);
            QVERIFY(!board.receive(3000)); // the answer comes after 1.5 s: nothing takes it
            QVERIFY(m_boxes.isEmpty());
            return;
        }
        QVERIFY(shownAfterClose);
        QVERIFY(busy);
        const auto got = board.receive(0); // whatever went out did before the program ended
        if (answered) {
            QVERIFY(got);
            QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
            QVERIFY(m_boxes.isEmpty());
        } else {
            QVERIFY(!got);
            QCOMPARE(m_boxes.size(), 1);
            QCOMPARE(m_boxes[0].text, QStringLiteral("Host Lookup Canceled."));
            QVERIFY(m_boxes[0].windowShown);
        }
    }

    // Asked to quit (a logout) while a box is open and another waits: neither message is lost
    // silently; both go to the error output, and the program ends.
    void quitWithBoxesOpen()
    {
        SetErrorBox({});
        const auto recorder = qScopeGuard([this] {
            SetErrorBox(
                [this](const QString &text, const QString &caption) { record(text, caption); });
        });
        const auto log = logKept();
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            QTimer::singleShot(100, &guard, [] {
                ShowFailure(std::make_exception_ptr(Exception(QStringLiteral("Second"))), true);
                QCoreApplication::quit();
            });
            ShowFailure(std::make_exception_ptr(Exception(QStringLiteral("First"))), true);
        });
        QCOMPARE(RunApplication(), 0);
        QCOMPARE(s_logged, (QStringList {"tst_startup: First.", "tst_startup: Second."}));
    }

    void endWhileLookupsWait_data()
    {
        QTest::addColumn<Step>("askToEnd");
        QTest::addColumn<int>("closesBefore"); // the user's, before the end is asked for
        QTest::newRow("quit(), as at logout") << Step([] { QCoreApplication::quit(); }) << 0;
        QTest::newRow("quit() while the first close waits")
            << Step([] { QCoreApplication::quit(); }) << 1;
        QTest::newRow("SIGTERM") << Step([] { std::raise(SIGTERM); }) << 0;
        QTest::newRow("SIGHUP") << Step([] { std::raise(SIGHUP); }) << 0;
        QTest::newRow("SIGINT") << Step([] { std::raise(SIGINT); }) << 0;
        QTest::newRow("closed a second time") << Step([] { Form1->close(); }) << 1;
    }
    // Asked to end by anything but the window's first close while commands wait for names, one
    // answered late, one whose lookup hangs: the program ends at once, long before the hung
    // lookup's 30 seconds. The commands pressed after them, for written-out addresses, go out
    // first; one of them cannot (no route), and its failure goes to the log, where a box would
    // hold the logout up; the two waiting for their names are written to the log with their
    // commands and names, and never sent; no box opens.
    void endWhileLookupsWait()
    {
        QFETCH(Step, askToEnd);
        QFETCH(int, closesBefore);
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(2500));
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        const auto log = logKept();
        bool overran = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            const auto press = [](QPushButton *button, const char *address) {
                Form1->Edit1->setText(address);
                QTest::mouseClick(button, Qt::LeftButton);
            };
            press(Form1->Button2, "board.late.test");
            press(Form1->Button3, "board.dead.test");
            press(Form1->Button4, "10.9.9.9");
            press(Form1->Button5, TestNet::Board);
            for (int i = 0; i < closesBefore; ++i)
                Form1->close();
            askToEnd();
        });
        // Far less than the hung lookup's 30 seconds; a program still running then is ended.
        QTimer::singleShot(15000, &guard, [&] {
            overran = true;
            QCoreApplication::exit();
        });
        QCOMPARE(RunApplication(), 0);
        QVERIFY(!overran);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_2\r"));
        QCOMPARE(board.receive(0), std::nullopt); // the program is gone: nothing more can come
        QCOMPARE(s_logged,
            (QStringList {"tst_startup: Cannot send to 10.9.9.9 port 7777: Network is unreachable.",
                "tst_startup: !SetR1_1 for board.late.test not sent: the program ended "
                "while the name was being looked up.",
                "tst_startup: !SetR0_1 for board.dead.test not sent: the program ended while the "
                "name was being looked up."}));
        QVERIFY(m_boxes.isEmpty());
    }

    void guardShowsEveryThrow_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("not an Exception") << Step([] { throw 42; }) << QString();
        QTest::newRow("EAbort") << Step([] { throw EAbort(QStringLiteral("Operation aborted")); })
                                << QStringLiteral("Operation aborted.");
        QTest::newRow("Exception") << Step([] { throw Exception(QStringLiteral("Out of memory")); })
                                   << QStringLiteral("Out of memory.");
    }
    // During start-up every throw ends the steps and shows one box; not even an EAbort is
    // dropped there, only in event handlers.
    void guardShowsEveryThrow()
    {
        QFETCH(Step, step);
        QFETCH(QString, text);
        PrepareApplication();
        bool ranOn = false;
        RunGuarded([&] {
            step();
            ranOn = true;
        });
        QVERIFY(!ranOn);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("tst_startup"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
