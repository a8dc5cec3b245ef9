// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What a Windows screen reader meets in the panel: the Windows build under Wine, read through UI
// Automation by uia_client (a client of ours, beside it under the same Wine) as NVDA or Narrator
// read it. The elements in a screen reader's object order with their control types and names,
// the keyboard focus at start and after Tab (keys as a keyboard sends them, through the X
// server), and each reply from the board told as a polite live region's change while the focus
// stays on the button.
#include "panel.h"
#include "peer.h"
#include "testnet.h"
#include "xdotool.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
const QString Title = QStringLiteral("VARNEX  V1.0    22.04.2015  support@varnex.example");
constexpr int Deadline = 60000; // Wine under a busy machine can take its time

// UI Automation's control types and live settings, written out as Windows' headers give them and
// not taken from the panel's code, so that a wrong number there fails here.
constexpr int Button = 50000;
constexpr int Edit = 50004;
constexpr int Text = 50020;
constexpr int Group = 50026;
constexpr int Window = 50032;
constexpr int LivePolite = 1;

QString unescaped(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const QChar next = text[++i];
        plain += next == QLatin1Char('t') ? QChar('\t')
            : next == QLatin1Char('r')    ? QChar('\r')
            : next == QLatin1Char('n')    ? QChar('\n')
                                          : next;
    }
    return plain;
}

// An element as uia_client prints it: a node of the tree or the sender of an event.
struct Element {
    int depth = -1; // events: none
    QString kind; // events: focus, live or text
    QString runtimeId; // the element's identity as the client is told it, for the log
    int controlType = 0;
    QString name;
    QString automationId;
    bool focusable = false;
    bool focused = false;
    int liveSetting = 0;

    static Element fromLine(const QString &line)
    {
        const QStringList field = line.split(QLatin1Char('\t'));
        Element element;
        if (field.value(0) == QLatin1String("node") && field.size() == 9) {
            element.depth = field[1].toInt();
            element.runtimeId = field[2];
            element.controlType = field[3].toInt();
            element.name = unescaped(field[4]);
            element.automationId = unescaped(field[5]);
            element.focusable = field[6] == QLatin1String("1");
            element.focused = field[7] == QLatin1String("1");
            element.liveSetting = field[8].toInt();
        } else if (field.value(0) == QLatin1String("event") && field.size() == 7) {
            element.kind = field[1];
            element.runtimeId = field[2];
            element.controlType = field[3].toInt();
            element.name = unescaped(field[4]);
            element.automationId = unescaped(field[5]);
            element.liveSetting = field[6].toInt();
        }
        return element;
    }
    QString describe() const
    {
        return QStringLiteral("%1 type %2 \"%3\" id %4 live %5 runtime %6%7")
            .arg(kind.isEmpty() ? QString::number(depth) : kind)
            .arg(controlType)
            .arg(name, automationId)
            .arg(liveSetting)
            .arg(runtimeId, focused ? QStringLiteral(" focused") : QString());
    }
};
} // namespace

class TestUia : public QObject {
    Q_OBJECT

    std::unique_ptr<Peer> m_board;
    std::unique_ptr<QProcess> m_panel;
    QProcess m_client;
    QList<Element> m_events; // as they came, not yet looked at

    // The next line the client prints, within what is left of the deadline.
    QString readLine(const QDeadlineTimer &deadline)
    {
        while (!m_client.canReadLine()) {
            if (deadline.hasExpired() || m_client.state() != QProcess::Running)
                return {};
            m_client.waitForReadyRead(
                static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        return QString::fromUtf8(m_client.readLine()).chopped(1);
    }
    // A line that is an event is put aside for waitForEvent.
    bool take(const QString &line)
    {
        if (!line.startsWith(QLatin1String("event\t")))
            return false;
        m_events.append(Element::fromLine(line));
        qInfo("%s", qPrintable(QStringLiteral("event: ") + m_events.last().describe()));
        return true;
    }

    QList<Element> tree()
    {
        m_client.write("tree\n");
        QList<Element> nodes;
        const QDeadlineTimer deadline(Deadline);
        QString line = readLine(deadline);
        while (!line.isNull() && line != QLatin1String("end")) {
            if (!take(line))
                nodes.append(Element::fromLine(line));
            line = readLine(deadline);
        }
        return nodes;
    }

    // The first event of that kind for an element of that name, the ones before it dropped.
    std::optional<Element> waitForEvent(const QString &kind, const QString &name)
    {
        const QDeadlineTimer deadline(Deadline);
        while (true) {
            while (!m_events.isEmpty()) {
                const Element event = m_events.takeFirst();
                if (event.kind == kind && event.name == name)
                    return event;
            }
            const QString line = readLine(deadline);
            if (line.isNull())
                return std::nullopt;
            take(line);
        }
    }

    // Forgets every event the client has told of so far, after a round trip to it: a later
    // waitForEvent then takes only what comes after this call.
    void clearEvents()
    {
        tree();
        m_events.clear();
    }

    static const Element *find(const QList<Element> &nodes, int controlType, const QString &name)
    {
        for (const Element &node : nodes) {
            if (node.controlType == controlType && node.name == name)
                return &node;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run me through tests/netns/run.sh");
        // The board at the address the field starts with: its replies are the panel's to show.
        m_board = std::make_unique<Peer>(Peer::BoardSide, "192.168.4.1", 7777);
        QVERIFY(m_board->isOpen());
        m_panel = StartPanel();
        QVERIFY(m_panel);
        const QString window = WaitForVisibleWindow(QStringLiteral("^VARNEX  V1\\.0"), Deadline);
        const QString state = m_panel->state() == QProcess::Running ? "runs" : "ended";
        const QString notShown = QStringLiteral("the panel's window did not show; the panel %1, "
                                                "exit code %2");
        QVERIFY2(!window.isEmpty(), qPrintable(notShown.arg(state).arg(m_panel->exitCode())));
        Xdotool({"windowfocus", "--sync", window});

        m_client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_client.start(QStringLiteral("wine"), {qEnvironmentVariable("VARNEX_UIA_CLIENT"), Title});
        QVERIFY(m_client.waitForStarted());
        const QDeadlineTimer deadline(Deadline);
        QString line;
        while (!(line = readLine(deadline)).isNull() && line != QLatin1String("ready"))
            take(line);
        QCOMPARE(line, QStringLiteral("ready"));
    }

    void cleanupTestCase()
    {
        if (m_client.state() == QProcess::Running) {
            m_client.write("quit\n");
            if (!m_client.waitForFinished(Deadline))
                m_client.kill();
        }
        if (m_panel) {
            m_panel->kill();
            m_panel->waitForFinished();
        }
    }

    // The elements in the order a screen reader's object navigation walks them, each with the
    // control type and name it is spoken by; the field has the focus.
    void treeAtStart()
    {
        const QList<Element> nodes = tree();
        for (const Element &node : nodes)
            qInfo("%s", qPrintable(QStringLiteral("node: ") + node.describe()));
        struct Expected {
            int depth;
            int controlType;
            QString name;
            bool focusable;
        };
        const QList<Expected> expected {
            {0, Window, Title, true},
            {1, Group, "IP  ESP8266", false},
            {2, Edit, "IP  ESP8266", true},
            {1, Group, "COMMAND", false},
            {2, Text, "", false},
            {2, Button, "GET TEMP", true},
            {2, Button, "RELE1ON", true},
            {2, Button, "RELE1OFF", true},
            {2, Button, "RELE2OFF", true},
            {2, Button, "RELE2ON", true},
        };
        QCOMPARE(nodes.size(), expected.size());
        for (int i = 0; i < nodes.size(); ++i) {
            const QString where = QStringLiteral("element %1: %2").arg(i).arg(nodes[i].describe());
            QVERIFY2(nodes[i].depth == expected[i].depth, qPrintable(where));
            QVERIFY2(nodes[i].controlType == expected[i].controlType, qPrintable(where));
            QVERIFY2(nodes[i].name == expected[i].name, qPrintable(where));
            QVERIFY2(nodes[i].focusable == expected[i].focusable, qPrintable(where));
            QVERIFY2(!nodes[i].automationId.isEmpty(), qPrintable(where));
            // Only the reply label is live: the rest change only when the user acts on them.
            QVERIFY2((nodes[i].controlType == Text) == (nodes[i].liveSetting == LivePolite),
                qPrintable(where));
        }
        // The focus: the window, and in it the address field, as the panel starts.
        QVERIFY(nodes[0].focused);
        for (int i = 1; i < nodes.size(); ++i)
            QVERIFY2(nodes[i].focused == (nodes[i].controlType == Edit),
                qPrintable(nodes[i].describe()));
    }

    // Tab from the address field reaches GET TEMP, below the visible area, as the eye cannot
    // follow but a screen reader does.
    void focusAfterTab()
    {
        Xdotool({"key", "Tab"});
        const auto focus = waitForEvent(QStringLiteral("focus"), QStringLiteral("GET TEMP"));
        QVERIFY2(focus, "no focus change to GET TEMP");
        QCOMPARE(focus->controlType, Button);
        const QList<Element> nodes = tree();
        const Element *button = find(nodes, Button, QStringLiteral("GET TEMP"));
        QVERIFY(button);
        QVERIFY(button->focused);
        const Element *field = find(nodes, Edit, QStringLiteral("IP  ESP8266"));
        QVERIFY(field);
        QVERIFY(!field->focused);
    }

    void replyIsLive_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("heard");
        QTest::newRow("first reply") << QByteArray("RELAY 1 ON") << "RELAY 1 ON";
        QTest::newRow("another") << QByteArray("T=21.5C\r\n") << "T=21.5C\n";
        QTest::newRow("the same again") << QByteArray("T=21.5C\r\n") << "T=21.5C\n";
    }
    // Each reply raises LiveRegionChanged on the label, named by the reply as drawn, so that a
    // screen reader speaks it; the focus stays on the button. The label is one element: the
    // one the event comes from is the one the tree holds, once, that a screen reader reaches
    // by object navigation.
    void replyIsLive()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, heard);
        // An event left from the row before (the same reply) must not stand for this one.
        clearEvents();
        m_board->sendTo(TestNet::Panel, 7777, reply);
        const auto live = waitForEvent(QStringLiteral("live"), heard);
        QVERIFY2(live, "no LiveRegionChanged named by the reply");
        QCOMPARE(live->controlType, Text);
        QCOMPARE(live->liveSetting, LivePolite);

        const QList<Element> nodes = tree();
        const Element *label = find(nodes, Text, heard);
        QVERIFY2(label, "the label is not named by the reply");
        QCOMPARE(label->liveSetting, LivePolite);
        const auto named = std::count_if(nodes.cbegin(), nodes.cend(),
            [&heard](const Element &node) { return node.name == heard; });
        QCOMPARE(named, 1);
        // The same element, not one made for the event alone: its AutomationId, unique to each
        // element of the window, is the one the tree shows. (Wine 10 gives a client no runtime
        // ids, "-" for every element: they are printed, not compared.)
        QCOMPARE(live->automationId, label->automationId);
        const Element *button = find(nodes, Button, QStringLiteral("GET TEMP"));
        QVERIFY(button && button->focused);
    }
};

QTEST_GUILESS_MAIN(TestUia)
#include "tst_uia.moc"
