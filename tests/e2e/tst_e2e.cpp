// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The real program, end to end: a real X server, real clicks and keys, a board on the wire.
#include "deadline.h"
#include "nameserver.h"
#include "panel.h"
#include "peer.h"
#include "screenreader.h"
#include "sessionmanager.h"
#include "testnet.h"
#include "xdotool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <vector>

namespace {
// Where the visible buttons and the reply label sit in the window.
constexpr QPoint Rele1On {20 + 12 + 34, 80 + 24 + 12};
constexpr QPoint Rele1Off {20 + 92 + 34, 80 + 24 + 12};
constexpr QPoint Rele2On {20 + 208 + 34, 80 + 24 + 12};
constexpr QPoint Rele2Off {20 + 284 + 34, 80 + 24 + 12};
constexpr QPoint AddressField {20 + 28 + 100, 8 + 16 + 10};
constexpr QRect ReplyArea {20 + 13, 80 + 56, 365 - 13 - 2, 93 - 56 - 2};

// xdotool matches titles without regard to case: "varnex" alone is the error box.
const QString MainTitle = QStringLiteral("^VARNEX  V1\\.0    22\\.04\\.2015  ");

// Whether the window went while the board had nothing yet, looked at every 20 ms from its making
// until stop(): the window may go only once the command is on the wire.
class GoneBeforeSent {
public:
    GoneBeforeSent(std::function<bool()> windowShown, const Peer &board)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
            [this, windowShown = std::move(windowShown), socket = board.descriptor()] {
                pollfd waiting {socket, POLLIN, 0};
                if (!windowShown() && ::poll(&waiting, 1, 0) == 0)
                    m_seen = true;
            });
        m_timer.start(20);
    }
    // As soon as the board has read the command: its socket is empty again then, and the window
    // may go.
    void stop() { m_timer.stop(); }
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    bool m_seen = false;
};

// Keeps every core busy while it lives, as other programs on the desktop may: each child spins
// at the same priority as the panel.
class BusyMachine {
public:
    BusyMachine()
    {
        for (int i = 0; i < 2 * QThread::idealThreadCount(); ++i) {
            m_spinners.push_back(std::make_unique<QProcess>());
            m_spinners.back()->start(QStringLiteral("sh"), {"-c", "while :; do :; done"});
        }
    }
    ~BusyMachine()
    {
        for (auto &spinner : m_spinners) {
            spinner->kill();
            spinner->waitForFinished();
        }
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_spinners;
};
} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private:
    Display *m_display = nullptr;
    std::unique_ptr<QProcess> m_panel;

    // With VARNEX_SCREEN_READER=1 (on a session bus of its own) the test switches a screen
    // reader's accessibility on, and the panel finds it as on a desktop.
    const bool m_screenReader = qEnvironmentVariableIntValue("VARNEX_SCREEN_READER") == 1;
    // The Windows build runs under Wine (VARNEX_LAUNCHER=wine); a Raspberry Pi's build under
    // qemu-user is a Linux program like the native one.
    const bool m_underWine = qEnvironmentVariable("VARNEX_LAUNCHER") == QLatin1String("wine");
    // The desktop's own scale (VARNEX_DISPLAY_SCALE; Windows' display setting under Wine): every
    // place and size in the window is the design's times it.
    const double m_displayScale = [] {
        bool ok = false;
        const double scale = qEnvironmentVariable("VARNEX_DISPLAY_SCALE").toDouble(&ok);
        return ok && scale > 0 ? scale : 1.0;
    }();
    QPoint onScreen(QPoint p) const
    {
        return {qRound(p.x() * m_displayScale), qRound(p.y() * m_displayScale)};
    }

    void start(const QStringList &environment = {}, bool keepErrors = false)
    {
        m_panel = StartPanel(
            m_screenReader ? DesktopEnvironment() : QProcessEnvironment::systemEnvironment(),
            environment, keepErrors);
        QVERIFY(m_panel);
    }

    // The visible top-level window whose title matches, once it is there.
    Window waitForWindow(const QString &titlePattern)
    {
        // A generous while: Wine on a busy machine takes its time.
        return Window(WaitForVisibleWindow(titlePattern, WaitDeadlineMs).toULong());
    }

    // Where the window's own area begins on the screen.
    QPoint origin(Window window)
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(
            m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return {x, y};
    }

    // Where the window sits on the screen: the top-left corner of its frame when a window
    // manager framed it, else of the window itself. Windows places the frame Windows would
    // draw; with no window manager Wine shows only the window's own area, below where that
    // frame's caption would be.
    void verifyPlacement(Window window, QPoint designFrame)
    {
        const QPoint at = placement(window);
        const QPoint frame = onScreen(designFrame);
        if (!m_underWine) {
            QCOMPARE(at, frame);
            return;
        }
        QCOMPARE(at.x(), frame.x());
        QVERIFY2(at.y() > frame.y() && at.y() < frame.y() + qRound(40 * m_displayScale),
            qPrintable(QString::number(at.y())));
    }
    QPoint placement(Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        while (XQueryTree(m_display, window, &root, &parent, &children, &count)) {
            XFree(children);
            if (parent == root)
                break;
            window = parent;
        }
        return origin(window);
    }

    void click(Window window, QPoint at)
    {
        const QPoint p = origin(window) + onScreen(at);
        Xdotool(
            {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    }

    void typeAddress(Window window, const QString &address)
    {
        click(window, AddressField);
        Xdotool({"key", "ctrl+a", "BackSpace"});
        if (!address.isEmpty())
            Xdotool({"type", "--delay", "5", address});
    }

    // Pixels of the reply label's red in part of the window.
    int redPixels(Window window, QRect designArea)
    {
        const QRect area(onScreen(designArea.topLeft()), onScreen(designArea.bottomRight()));
        XImage *image = XGetImage(m_display, window, area.x(), area.y(), uint(area.width()),
            uint(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return -1;
        int count = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const int r = int((pixel >> 16) & 0xff), g = int((pixel >> 8) & 0xff),
                          b = int(pixel & 0xff);
                count += (r > 180 && g < 90 && b < 90);
            }
        }
        XDestroyImage(image);
        return count;
    }

    // What the window manager's close button does: ask the window to close.
    void closeWindow(Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // An error box is up: the program's title alone. OK (Return) takes it away.
    Window waitForErrorBox() { return waitForWindow(QStringLiteral("^varnex$")); }
    void dismiss(Window box)
    {
        Xdotool({"windowfocus", "--sync", QString::number(box)});
        Xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!isViewable(box), WaitDeadlineMs);
    }
    bool isViewable(Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(m_display, window, &attributes)
            && attributes.map_state == IsViewable;
    }

    // Starts the program without a socket and takes its one box away.
    void startWithoutSocket()
    {
        start({"LD_PRELOAD=" + qEnvironmentVariable("FAULTSHIM"), "VARNEX_FAIL_UDP_SOCKET=97"});
        const Window box = waitForErrorBox();
        QVERIFY(box);
        QCOMPARE(VisibleWindows(MainTitle), QString());
        QCOMPARE(VisibleWindows(QStringLiteral("^varnex$")), QString::number(box));
        QVERIFY(m_panel->state() == QProcess::Running);
        dismiss(box);
        QCOMPARE(exitCode(), 0);
    }
    // The window still sends a press to the board; then it is closed, ending the program with 0.
    void pressThenClose(Window window, Peer &board)
    {
        typeAddress(window, QString::fromLatin1(TestNet::Board));
        click(window, Rele1On);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    // Key repeats that start soon and come fast, as on many desktops: many chances to go wrong.
    // The server's settings come back with the returned guard.
    auto fastAutoRepeat()
    {
        XKeyboardState before {};
        XGetKeyboardControl(m_display, &before);
        unsigned int delay = 0, interval = 0;
        XkbGetAutoRepeatRate(m_display, XkbUseCoreKbd, &delay, &interval);
        XAutoRepeatOn(m_display);
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, 250, 20);
        XSync(m_display, False);
        return qScopeGuard([display = m_display, before, delay, interval] {
            if (before.global_auto_repeat == AutoRepeatModeOff)
                XAutoRepeatOff(display);
            XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
            XSync(display, False);
        });
    }

    // Types each address into the field and presses its button, in turn, quickly: one xdotool.
    void pressAll(Window window, const QList<QPair<QString, QPoint>> &presses)
    {
        QStringList steps;
        const QPoint at = origin(window);
        const auto clickAt = [&](QPoint p) {
            steps += {"mousemove", "--sync", QString::number(at.x() + p.x()),
                QString::number(at.y() + p.y()), "click", "1"};
        };
        for (const auto &[address, button] : presses) {
            clickAt(AddressField);
            // Typed as keys: "type" takes the rest of the line, and nothing could follow it.
            steps += {"key", "--delay", "1", "ctrl+a", "BackSpace"};
            for (const QChar c : address)
                steps << (c == '.' ? QStringLiteral("period") : QString(c));
            clickAt(button);
        }
        Xdotool(steps);
    }

    // Starts the program and presses RELE1ON for a board by this name; the window, or 0.
    Window pressForName(const QString &name)
    {
        start();
        const Window window = waitForWindow(MainTitle);
        if (window) {
            typeAddress(window, name);
            click(window, Rele1On);
        }
        return window;
    }

    // Whether a window manager runs on the X server: one says so on the root window.
    bool windowManagerRuns()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        const int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1,
            False, XA_WINDOW, &type, &format, &items, &left, &data);
        if (data)
            XFree(data);
        return status == Success && items == 1;
    }

    // Waits until the keys (X key names) are down, or all up, at the X server.
    bool keysAt(const QStringList &keys, bool down)
    {
        return QTest::qWaitFor(
            [&] {
                char map[32] = {};
                XQueryKeymap(m_display, map);
                return std::all_of(keys.begin(), keys.end(), [&](const QString &key) {
                    const KeyCode code
                        = XKeysymToKeycode(m_display, XStringToKeysym(qPrintable(key)));
                    return code != 0 && bool(map[code / 8] & (1 << (code % 8))) == down;
                });
            },
            10000);
    }

    // Stops the program's process (SIGSTOP), or lets it go on, and waits until it is so: stopped,
    // it reads none of its input, and the X server keeps it for later.
    static bool stalledAs(pid_t pid, bool stopped)
    {
        if (::kill(pid, stopped ? SIGSTOP : SIGCONT) != 0)
            return false;
        return QTest::qWaitFor(
            [&] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (!stat.open(QIODevice::ReadOnly))
                    return false;
                // "PID (NAME) STATE ...", the name in brackets possibly holding spaces.
                const QByteArray line = stat.readAll();
                const int state = line.lastIndexOf(')') + 2;
                return state > 1 && state < line.size() && (line.at(state) == 'T') == stopped;
            },
            WaitDeadlineMs);
    }

    // The program's log, read from its error output once it has ended. On Linux its lines are
    // there as they are; under Wine (WINEDEBUG as the test sets it) Wine prints each line the
    // program writes to the debugger output or the event log, quoted, after the call's name.
    QMap<QString, QStringList> logs()
    {
        static const QRegularExpression wine(
            QStringLiteral(R"(:(OutputDebugStringA|ReportEventW) L?"(varnex: .*?)(\\n)?"$)"));
        QMap<QString, QStringList> logs;
        const QString errors = QString::fromLocal8Bit(m_panel->readAllStandardError());
        for (const QString &line : errors.split('\n')) {
            const QRegularExpressionMatch quoted = wine.match(line);
            if (m_underWine && quoted.hasMatch())
                logs[quoted.captured(1)] << quoted.captured(2);
            else if (!m_underWine && line.startsWith(QLatin1String("varnex: ")))
                logs[QStringLiteral("error output")] << line;
        }
        return logs;
    }

    bool ended()
    {
        return m_panel->state() == QProcess::NotRunning || m_panel->waitForFinished(15000);
    }

    int exitCode()
    {
        // It may have ended already, seen while the test ran Qt's events.
        if (m_panel->state() != QProcess::NotRunning && !m_panel->waitForFinished(15000))
            return -1;
        return m_panel->exitStatus() == QProcess::NormalExit ? m_panel->exitCode() : -2;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        QVERIFY2(!qEnvironmentVariable("VARNEX_BIN").isEmpty(), "VARNEX_BIN names the program");
        m_display = XOpenDisplay(nullptr);
        QVERIFY2(m_display, "no X server (run through tests/e2e/run-e2e.sh)");
        // The program's windows may vanish while we look at them; a failed look is no error.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        if (m_screenReader) {
            const QString failure = SwitchScreenReaderOn(30000);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }
    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    void cleanup()
    {
        if (m_panel && m_panel->state() != QProcess::NotRunning) {
            m_panel->kill();
            m_panel->waitForFinished();
        }
    }

    // A real click sends the exact bytes from port 7777; the board's reply is drawn in red,
    // a stranger's is not; closing the window ends the program with 0.
    void clickAndReply()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        Peer stranger(Peer::BoardSide, TestNet::Stranger, 7777);
        QVERIFY(board.isOpen() && stranger.isOpen());
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        verifyPlacement(window, QPoint(192, 107));
        if (QTest::currentTestFailed())
            return;
        typeAddress(window, QString::fromLatin1(TestNet::Board));
        click(window, Rele1On);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray::fromHex("21 53 65 74 52 31 5F 31 0D"));
        QCOMPARE(got->fromIP, QString::fromLatin1(TestNet::Panel));
        QCOMPARE(got->fromPort, quint16(7777));
        QVERIFY(!board.receive(200));
        QCOMPARE(redPixels(window, ReplyArea), 0);

        stranger.sendTo(TestNet::Panel, 7777, "SPOOFED REPLY");
        QTest::qWait(500);
        QCOMPARE(redPixels(window, ReplyArea), 0);

        board.sendTo(TestNet::Panel, 7777, "RELAY 1 ON\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(window, ReplyArea) > 20, WaitDeadlineMs);

        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    // Each button sends its own command, byte for byte, in the order pressed. (GET TEMP is
    // hidden, and reached by the keyboard alone: getTempByKeyboard.)
    void everyButton()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        QVERIFY(board.isOpen());
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        pressAll(window,
            {{TestNet::Board, Rele1On}, {TestNet::Board, Rele1Off}, {TestNet::Board, Rele2On},
                {TestNet::Board, Rele2Off}});
        for (const char *command : {"!SetR1_1\r", "!SetR0_1\r", "!SetR1_2\r", "!SetR0_2\r"}) {
            const auto got = board.receive();
            QVERIFY(got);
            QCOMPARE(got->bytes, QByteArray(command));
            QCOMPARE(got->fromPort, quint16(7777));
        }
        QVERIFY(!board.receive(200));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    void getTempByKeyboard_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Space") << "space";
        QTest::newRow("Return") << "Return";
        QTest::newRow("keypad Enter") << "KP_Enter";
    }
    // Keyboard only: the address typed at once replaces the default, Tab reaches the hidden
    // GET TEMP, and Space, Return or Enter sends "!GetAll".
    void getTempByKeyboard()
    {
        QFETCH(QString, key);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        Xdotool({"windowfocus", "--sync", QString::number(window)});
        Xdotool({"type", "--delay", "5", TestNet::Board});
        Xdotool({"key", "Tab", key});
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray::fromHex("21 47 65 74 41 6C 6C 0D"));
        QCOMPARE(got->fromPort, quint16(7777));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    void heldKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("holdMs");
        QTest::newRow("Space held") << "space" << 1 << 2000;
        QTest::newRow("Return held") << "Return" << 1 << 2000;
        QTest::newRow("Space tapped twice") << "space" << 2 << 0;
        QTest::newRow("Return tapped twice") << "Return" << 2 << 0;
    }
    // A key held down on a focused button, with the X server repeating it all the while and the
    // machine busy, sends one command; two quick taps send two.
    void heldKey()
    {
        QFETCH(QString, key);
        QFETCH(int, presses);
        QFETCH(int, holdMs);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        std::unique_ptr<FocusListener> screenReader;
        if (m_screenReader) {
            screenReader = std::make_unique<FocusListener>();
            QVERIFY(screenReader->isRegistered());
        }
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        const auto restore = fastAutoRepeat();
        Xdotool({"windowfocus", "--sync", QString::number(window)});
        Xdotool({"type", "--delay", "5", TestNet::Board});
        Xdotool({"key", "Tab"}); // GET TEMP
        if (screenReader) // it hears the panel: the keys go by way of the registry
            QTRY_VERIFY_WITH_TIMEOUT(screenReader->focusChanges() > 0, WaitDeadlineMs);
        {
            BusyMachine busy;
            for (int i = 0; i < presses; ++i) {
                Xdotool({"keydown", key});
                QThread::msleep(holdMs); // how long the key is down: the input itself
                Xdotool({"keyup", key});
            }
        }
        QElapsedTimer sinceLetGo;
        sinceLetGo.start();
        for (int i = 0; i < presses; ++i) {
            const auto got = board.receive(10000);
            QVERIFY2(got, qPrintable(QStringLiteral("command %1 of %2").arg(i + 1).arg(presses)));
            QCOMPARE(got->bytes, QByteArray("!GetAll\r"));
        }
        // Anything more is named, with when it came after the key's last release: one sent
        // while the key was down is waiting already (0.0 s).
        QStringList more;
        while (const auto extra = board.receive(3000)) {
            const QString bytes = QString::fromLatin1(extra->bytes).replace('\r', "\\r");
            const QString after = QString::number(double(sinceLetGo.elapsed()) / 1000, 'f', 1);
            more << bytes + " at " + after + " s";
        }
        QVERIFY2(more.isEmpty(), qPrintable("more commands: " + more.join(QLatin1String(", "))));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    void scaled_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2x") << 2.0;
    }
    // At other densities the whole layout scales as one: the window keeps its proportions and
    // place, and a click where the scaled button is still presses it.
    void scaled()
    {
        QFETCH(double, factor);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        start({"QT_SCALE_FACTOR=" + QString::number(factor)});
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_display, window, &attributes);
        const double total = factor * m_displayScale;
        QCOMPARE(QSize(attributes.width, attributes.height),
            QSize(qRound(407 * total), qRound(189 * total)));
        verifyPlacement(window, QPoint(qRound(192 * factor), qRound(107 * factor)));
        if (QTest::currentTestFailed())
            return;
        const auto scaled
            = [factor](QPoint p) { return QPoint(qRound(p.x() * factor), qRound(p.y() * factor)); };
        click(window, scaled(AddressField));
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "5", TestNet::Board});
        click(window, scaled(Rele1On));
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }

    // No socket: one error box titled "varnex", no control window, exit code 0 after OK.
    void socketCannotBeMade() { startWithoutSocket(); }

    void eventLoop_data()
    {
        QTest::addColumn<QString>("setting"); // in the program's environment, if any
        QTest::addColumn<bool>("glib"); // whether GLib's loop is to run
        QTest::newRow("as shipped") << QString() << false;
        QTest::newRow("QT_NO_GLIB set empty") << QStringLiteral("QT_NO_GLIB=") << true;
    }
    // The program as shipped runs Qt's own event loop, not GLib's: its main() says so before Qt
    // starts. The variable set empty gives GLib's loop back, which the preloaded library sees
    // turn.
    void eventLoop()
    {
        QFETCH(QString, setting);
        QFETCH(bool, glib);
        if (m_underWine || !qEnvironmentVariableIsEmpty("VARNEX_LAUNCHER"))
            QSKIP("the library preloaded to see GLib's loop is this machine's own");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_NO_GLIB"));
        QStringList settings {
            "LD_PRELOAD=" + qEnvironmentVariable("FAULTSHIM"), "VARNEX_REPORT_GLIB_LOOP=1"};
        if (!setting.isEmpty())
            settings << setting;
        m_panel = StartPanel(environment, settings, true);
        QVERIFY(m_panel);
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
        const QByteArray errors = m_panel->readAllStandardError();
        QCOMPARE(errors.contains("faultshim: GLib's main loop turns"), glib);
    }

    void portHeld_data()
    {
        QTest::addColumn<bool>("afterFailedStart");
        QTest::newRow("first start") << false;
        QTest::newRow("after a start without socket") << true;
    }
    // Another program holds port 7777: the window comes up and then the box saying so, whatever
    // ran before; after OK, commands still go out.
    void portHeld()
    {
        QFETCH(bool, afterFailedStart);
        if (afterFailedStart) {
            startWithoutSocket();
            if (QTest::currentTestFailed())
                return;
        }
        Peer holder(Peer::PanelSide, "0.0.0.0", 7777);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        QVERIFY(holder.isOpen() && board.isOpen());
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        const Window box = waitForErrorBox();
        QVERIFY(box);
        dismiss(box);
        pressThenClose(window, board);
    }

    void failedPress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("null address") << "0.0.0.0";
        QTest::newRow("empty") << "";
        QTest::newRow("name nobody knows") << "nosuch.test";
    }
    // A press that fails shows its box and sends nothing; after OK the window takes the next
    // press.
    void failedPress()
    {
        QFETCH(QString, address);
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        typeAddress(window, address);
        click(window, Rele1On);
        const Window box = waitForErrorBox();
        QVERIFY(box);
        dismiss(box);
        QVERIFY(!board.receive(300));
        pressThenClose(window, board);
    }

    // Closing the window right after a press for a name whose answer is still out: the window
    // stays until the command has gone to the board, then the program ends with 0, leaving
    // port 7777 free: a panel started next sends from it.
    void closeWhileLookupWaits()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(1500));
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        Window window = pressForName("board.late.test");
        QVERIFY(window);
        closeWindow(window);
        GoneBeforeSent watch([&] { return isViewable(window); }, board);
        const auto got = board.receive(15000);
        watch.stop();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        QVERIFY(!watch.seen());
        QCOMPARE(exitCode(), 0);

        start();
        window = waitForWindow(MainTitle);
        QVERIFY(window);
        pressThenClose(window, board);
        QCOMPARE(board.receive(0), std::nullopt);
    }

    // Closed while a press waits for a name that fails: the failure's box comes up over the
    // window, which is still there; after OK the program ends with 0.
    void closeWhileLookupFails()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.neverAnswer("board.dead.test");
        const Window window = pressForName("board.dead.test");
        QVERIFY(window);
        closeWindow(window);
        const Window box = waitForErrorBox();
        QVERIFY(box);
        QVERIFY(isViewable(window));
        QVERIFY(m_panel->state() == QProcess::Running);
        dismiss(box);
        QCOMPARE(exitCode(), 0);
    }

    // Closed twice while a press waits: the user insists, and the program ends at once; the
    // command, whose answer comes later, never goes.
    void closeTwice()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(20000));
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        const Window window = pressForName("board.late.test");
        QVERIFY(window);
        closeWindow(window);
        closeWindow(window);
        QCOMPARE(exitCode(), 0); // within 15 s, before the answer
        QVERIFY(!board.receive(0));
    }

    void heldCloseKey_data()
    {
        QTest::addColumn<QString>("keys"); // held down as the window is first closed
        QTest::addColumn<bool>("letGo"); // before it is closed again
        QTest::addColumn<bool>("secondClose"); // whether the next close counts as a second
        QTest::newRow("Alt+F4 held") << "Alt_L F4" << false << false;
        QTest::newRow("Alt+F4 let go, then closed again") << "Alt_L F4" << true << true;
        QTest::newRow("Alt alone held") << "Alt_L" << false << true;
    }
    // A window manager (and Windows) repeats a held Alt+F4, each repeat a close: closed while
    // a command waits for its name, and closed again while the key of that first close is still
    // down, the window stays until the command has gone out, then ends the program. Once the
    // key was let go, or when only Alt is down, the next close is a second one: the program ends
    // at once, and the command never goes. The closes come as a window manager sends them; under
    // openbox the held keys close the window too. Not run under Wine (tests/wine): there a
    // close asked for while Alt+F4 is held never came to the panel as a second close, even to
    // one without the check, so the test could not fail; Windows' own repeats are not shown.
    void heldCloseKey()
    {
        QFETCH(QString, keys);
        QFETCH(bool, letGo);
        QFETCH(bool, secondClose);
        const QStringList held = keys.split(' ');
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(2000));
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        const Window window = pressForName("board.late.test");
        QVERIFY(window);
        const auto letGoAtEnd = qScopeGuard([&] { Xdotool(QStringList {"keyup"} + held); });
        Xdotool(QStringList {"keydown"} + held);
        QVERIFY(keysAt(held, true));
        closeWindow(window);
        if (letGo) {
            Xdotool(QStringList {"keyup"} + held);
            QVERIFY(keysAt(held, false));
        }
        closeWindow(window);
        if (secondClose) {
            QCOMPARE(exitCode(), 0); // at once: the name's answer is not waited for
            QCOMPARE(board.receive(0), std::nullopt);
            return;
        }
        const auto got = board.receive(15000);
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        QCOMPARE(exitCode(), 0);
    }

    void closeKeyHeld_data()
    {
        QTest::addColumn<int>("holdMs"); // how long Alt+F4 stays down
        QTest::addColumn<bool>("stalled"); // whether the program is stopped from the press on
        QTest::newRow("Alt+F4 tapped") << 0 << false;
        QTest::newRow("Alt+F4 held 1.5 s") << 1500 << false; // let go before the name's answer
        // Windows marks each repeat of a key as one (the key was down before): the only mark a
        // repeat read after the key went up still has. Closes from a window manager have none.
        // (The held-key check alone cannot be seen under Wine: with the repeats dropped, a held
        // Alt+F4 is one close there.)
        if (m_underWine)
            QTest::newRow("Alt+F4 held 1.5 s, the program stalled meanwhile") << 1500 << true;
    }
    // Alt+F4 pressed on the window right after a press that waits for its name, as a keyboard
    // sends it, with the X server repeating a held key: where the system itself closes a window
    // for Alt+F4 (Windows, and Wine for it; a window manager such as openbox), each repeat of a
    // held Alt+F4 is another close, and every one of them is the first close again. The window
    // stays until the command has gone out, then the program ends. Read as they come, while the
    // key is down, the repeats are told from a second close by the key held alone. A program too
    // busy to run while the key is held (stopped here, from the press until the key is let go)
    // reads them all after the key went up: on Windows only the program's dropping of the
    // repeats keeps them from ending it. Without a window manager on Linux the keys close
    // nothing: not run there.
    void closeKeyHeld()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, stalled);
        if (!m_underWine && !windowManagerRuns())
            QSKIP("no window manager, and not under Wine: Alt+F4 closes nothing here");
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(2500));
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        typeAddress(window, "board.late.test");
        Xdotool({"windowfocus", "--sync", QString::number(window)});
        const auto pid = pid_t(m_panel->processId());
        const auto resume = qScopeGuard([&] {
            if (stalled && m_panel->state() != QProcess::NotRunning)
                ::kill(pid, SIGCONT);
        });
        if (stalled)
            QVERIFY(stalledAs(pid, true));
        const QStringList keys {"Alt_L", "F4"};
        const auto letGoAtEnd = qScopeGuard([&] { Xdotool(QStringList {"keyup"} + keys); });
        // The press and the keys in one go: the repeats begin long before the name's answer.
        const QPoint button = origin(window) + onScreen(Rele1On);
        Xdotool(QStringList {"mousemove", "--sync", QString::number(button.x()),
                    QString::number(button.y()), "click", "1", "keydown"}
            + keys);
        GoneBeforeSent watch([&] { return isViewable(window); }, board);
        QVERIFY(keysAt(keys, true));
        QTest::qWait(holdMs); // the hold itself, through the key's repeats
        Xdotool(QStringList {"keyup", "F4", "Alt_L"});
        QVERIFY(keysAt(keys, false));
        if (stalled)
            QVERIFY(stalledAs(pid, false));
        const auto got = board.receive(15000);
        watch.stop();
        QVERIFY2(got, "the command was not sent: a repeat of the close key ended the program");
        QCOMPARE(got->bytes, QByteArray("!SetR1_1\r"));
        QVERIFY2(!watch.seen(), "the window went before the command was sent");
        QCOMPARE(exitCode(), 0);
    }

    void endWhileLookupsWait_data()
    {
        QTest::addColumn<QString>("request");
        if (m_underWine) {
            QTest::newRow("end of the Windows session") << "wineboot";
            return;
        }
        QTest::newRow("SIGTERM, as systemd sends at logout") << "SIGTERM";
        QTest::newRow("the session manager's logout") << "session manager";
    }
    // The session ends while commands wait for names, one answered late, one never: the
    // program ends at once. The command pressed last, for a written-out address, goes out
    // first; the two waiting for their names are written to the log with their commands and
    // names, and never sent; no box opens.
    void endWhileLookupsWait()
    {
        QFETCH(QString, request);
        NameServer names;
        QVERIFY(names.isOpen());
        names.answerLate("board.late.test", TestNet::Board, std::chrono::milliseconds(2500));
        names.neverAnswer("board.dead.test");
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        SessionManager session;
        QStringList environment;
        if (request == QLatin1String("session manager")) {
            QVERIFY(session.isOpen());
            environment << "SESSION_MANAGER=" + session.address();
        }
        // Wine prints what the program writes to the debugger output and the event log.
        if (m_underWine)
            environment << "WINEDEBUG=-all,warn+seh,warn+eventlog";
        start(environment, true);
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        if (request == QLatin1String("session manager"))
            QVERIFY(session.clientRegistered());
        // All in one go, well within the name server's 2.5 s and the resolver's 3.
        pressAll(window,
            {{"board.late.test", Rele1On}, {"board.dead.test", Rele1Off},
                {TestNet::Board, Rele2On}});

        if (request == QLatin1String("SIGTERM")) {
            m_panel->terminate();
        } else if (request == QLatin1String("session manager")) {
            session.logOut();
            QTRY_VERIFY_WITH_TIMEOUT(session.saveLetLogoutGoOn().has_value(), WaitDeadlineMs);
            QCOMPARE(session.saveLetLogoutGoOn(), true);
            QVERIFY(!session.clientAskedToInteract());
        } else {
            // Windows asks every program whether the session may end, then ends it: Wine's
            // wineboot does the same to the programs of its prefix.
            QProcess wineboot;
            wineboot.start(QStringLiteral("wine"), {"wineboot", "--end-session"});
            QVERIFY(wineboot.waitForFinished(30000));
        }
        if (m_underWine)
            QVERIFY(ended()); // Windows, and wineboot, end it once it has handled the end
        else
            QCOMPARE(exitCode(), 0);
        const auto got = board.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, QByteArray("!SetR1_2\r"));
        QCOMPARE(board.receive(0), std::nullopt); // the program is gone: nothing more can come
        const QStringList logged {"varnex: !SetR1_1 for board.late.test not sent: the program "
                                  "ended while the name was being looked up.",
            "varnex: !SetR0_1 for board.dead.test not sent: the program ended while the name was "
            "being looked up."};
        const QMap<QString, QStringList> logs = this->logs();
        if (m_underWine) {
            QCOMPARE(logs.value("OutputDebugStringA"), logged);
            QCOMPARE(logs.value("ReportEventW"), logged);
        } else {
            QCOMPARE(logs.value("error output"), logged);
        }
    }

    // Return held on a button whose command fails at once (an empty address): the box opens
    // while the key is still down, the machine is busy and the X server repeats the key; the
    // box stays until Return is pressed again.
    void heldReturnOnFailingPress()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        start();
        const Window window = waitForWindow(MainTitle);
        QVERIFY(window);
        const auto restore = fastAutoRepeat();
        Xdotool({"windowfocus", "--sync", QString::number(window)});
        Xdotool({"key", "BackSpace", "Tab"}); // the field emptied; GET TEMP
        {
            BusyMachine busy;
            Xdotool({"keydown", "Return"});
            QThread::msleep(2000); // how long the key is down: the input itself
            Xdotool({"keyup", "Return"});
        }
        const Window box = waitForErrorBox();
        QVERIFY(box);
        QVERIFY(isViewable(box));
        Xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!isViewable(box), WaitDeadlineMs);
        QVERIFY(!board.receive(0));
        closeWindow(window);
        QCOMPARE(exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
