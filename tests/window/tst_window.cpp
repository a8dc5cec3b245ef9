// The control window in-process (offscreen), with a board and a stranger on the test network:
// its layout, keys, clicks, replies and name lookups.
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/replies.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"
#include "window/buttonkeys.h"
#include "window/keysheld.h"
#include "window/keytimes.h"
#include "window/replylabel.h"
#include "window/selectionafterfocus.h"
#include "window/unit1.h"
#include "window/unit1design.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <memory>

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
    std::unique_ptr<TForm1> m_form;
    QList<Box> m_boxes;

    QWidget *control(const char *name) { return m_form->findChild<QWidget *>(name); }
    bool waitForBox()
    {
        return QTest::qWaitFor([&] { return !m_boxes.isEmpty(); }, WaitDeadlineMs);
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
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        QVERIFY(board.isOpen());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("192.0.2.2"));
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("192.0.2.2"));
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

    void keyRepeats_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("askServer");
        QTest::addColumn<int>("clicks");
        const struct {
            const char *name;
            int key;
        } keys[] = {
            {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        // "p" a press, "r" a release, at a time in ms; "*" Qt marks it as a repeat; "^" the key
        // is still down at the X server as the release is read; "x" a release of another of the
        // three keys; "o" the button loses the focus. Without askServer the window system cannot
        // be asked (not X11), and only Qt's marks count. "c:" first: a screen reader's bridge
        // takes each key and sends a copy without its time.
        const struct {
            const char *name;
            const char *events;
            bool askServer;
            int clicks;
        } cases[] = {
            {"held, repeats marked", "p0 r660* p660* r700* p700* r740", false, 1},
            {"held on X, repeats marked", "p0 r660* p660* r700* p700* r740", true, 1},
            {"held on X, repeats unmarked", "p0 r660^ p660 r700^ p700 r740^ p740 r790", true, 1},
            {"let go after a repeat before it was read", "p0 r660^ p660 r700 p700 r705", true, 1},
            {"tapped twice", "p0 r100 p200 r300", false, 2},
            {"tapped twice on X", "p0 r100 p200 r300", true, 2},
            {"pressed again before the release was read", "p0 r100^ p150 r250", true, 2},
            {"pressed again before the release was read, then held",
                "p0 r100^ p150 r810^ p810 r850", true, 2},
            // Copies without their time, as Qt's accessibility bridge re-sends keys.
            {"tapped twice with a screen reader on", "p0 r0 p0 r0", true, 2},
            // A release held back is handed on, whatever comes next.
            {"pressed again before the release was read, then the focus moved", "p0 r100^ o120",
                true, 1},
            {"pressed again before the release was read, then another key let go",
                "p0 r100^ x120 p150 r250", true, 2},
            {"held on X, repeats unmarked, with a screen reader on",
                "c: p0 r660^ p660 r700^ p700 r740^ p740 r790", true, 1},
            {"pressed again before the release was read, with a screen reader on",
                "c: p0 r100^ p150 r250", true, 2},
        };
        for (const auto &key : keys) {
            for (const auto &c : cases) {
                QTest::addRow("%s, %s", key.name, c.name)
                    << key.key << QString::fromLatin1(c.events) << c.askServer << c.clicks;
            }
        }
    }
    // A key held on a button presses it once, however its repeats come: marked by Qt, or (on
    // X11, when Qt reads a repeat's release before its press has come) as a release and a press
    // of the same moment. Each real press presses once, even when it comes before the release
    // before it was read.
    void keyRepeats()
    {
        QFETCH(int, key);
        QFETCH(QString, events);
        QFETCH(bool, askServer);
        QFETCH(int, clicks);
        bool downAtServer = false;
        QPushButton button;
        ButtonKeys keys(nullptr,
            [&](quint32) { return askServer ? std::optional<bool>(downAtServer) : std::nullopt; });
        keys.watch(&button);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        const Qt::KeyboardModifiers modifiers
            = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const quint32 scanCode = key == Qt::Key_Space ? 65 : key == Qt::Key_Return ? 36 : 104;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        const int otherKey = key == Qt::Key_Space ? Qt::Key_Return : Qt::Key_Space;
        const bool copies = events.startsWith("c: ");
        if (copies)
            events.remove(0, 3);
        KeyTimes *times = keys.findChild<KeyTimes *>();
        QVERIFY(times);
        for (const QString &event : events.split(' ')) {
            if (event.startsWith('o')) {
                QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(&button, &focusOut);
                continue;
            }
            const bool repeat = event.endsWith('*');
            downAtServer = event.endsWith('^');
            const bool other = event.startsWith('x');
            QKeyEvent keyEvent(event.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease,
                other ? otherKey : key, other ? Qt::NoModifier : modifiers, other ? 200 : scanCode,
                0, 0, other ? QString() : text, repeat);
            keyEvent.setTimestamp(event.mid(1).remove('*').remove('^').toULongLong());
            if (copies) {
                times->note(keyEvent);
                keyEvent.setTimestamp(0);
            }
            QApplication::sendEvent(&button, &keyEvent);
        }
        QCOMPARE(clicked.count(), clicks);
        QVERIFY(!button.isDown());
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
        QVERIFY(QTest::qWaitForWindowActive(&edit));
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
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        const QByteArray line(120, 'W');
        board.sendTo("192.0.2.1", 7777, line + "\r\n" + line + "\r\n" + line + "\r\n" + line);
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
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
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
            board.sendTo("192.0.2.1", 7777, reply);
            QTRY_COMPARE(m_form->Label1->text(), ReplyText(reply.constData(), int(reply.size())));
            const QImage whole = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(handled == whole, reply.left(24).constData());
            QCOMPARE(onScreen(), whole);
        }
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
        QTest::newRow("blanks") << "   " << null;
        QTest::newRow("blanks and tabs around a name") << " \tboard.test\t "
                                                       << "board";
        QTest::newRow("part over 255") << "256.1.1.1" << canceled;
        QTest::newRow("five parts") << "1.1.1.1.1" << canceled;
        QTest::newRow("negative") << "-1" << canceled;
        QTest::newRow("IPv6 loopback") << "::1" << canceled;
        QTest::newRow("name with only IPv6") << "v6only.test" << canceled;
        QTest::newRow("300-character name") << QString(300, 'a') << canceled;
        QTest::newRow("blanks around address") << " 192.0.2.2 "
                                               << "board";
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

    // The window destroyed while a lookup waits: the answer finds no endpoint, nothing goes out.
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

    // A name server that never answers, and a user who presses again and again: the lookups
    // take at most two threads, one box at a time tells of the failures, and the command then
    // pressed for a written-out address still reaches the board.
    void pressesAgainstDeadNameServer()
    {
        NameServer names;
        QVERIFY(names.isOpen());
        names.neverAnswer("board.dead.test");
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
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
        m_form->Edit1->setText("192.0.2.2");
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
        HostsLine moving("192.0.2.2 moving.test");
        Peer before(Peer::BoardSide, "192.0.2.2", 7777);
        Peer after(Peer::BoardSide, "192.0.2.3", 7777);
        m_form->Edit1->setText("moving.test");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QVERIFY(before.receive());
        moving.replace("192.0.2.3 moving.test");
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
        Peer first(Peer::BoardSide, "192.0.2.2", 7777);
        Peer second(Peer::BoardSide, "192.0.2.3", 7777);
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
        qputenv("VARNEX_SLOW_ADDR", "192.0.2.2");
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton); // the board is now the last sent to
        QVERIFY(board.receive());
        m_form->Edit1->setText("slow-board.test");
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        board.sendTo("192.0.2.1", 7777, "meanwhile");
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
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        QTest::mouseClick(m_form->Button2, Qt::LeftButton); // the board is now the last sent to
        QVERIFY(board.receive());
        m_form->Edit1->setText("0.0.0.0");
        bool boxOpen = false, shownWhileOpen = false;
        QTimer::singleShot(50, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            boxOpen = box != nullptr;
            board.sendTo("192.0.2.1", 7777, "while the box is open");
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
        Peer board(Peer::BoardSide, "192.0.2.2", 7777);
        m_form->Edit1->setText("192.0.2.2");
        board.sendTo("192.0.2.1", 7777, reply);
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

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
