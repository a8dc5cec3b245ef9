// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The real program as a screen reader meets it: on the accessibility bus (AT-SPI), switched on
// the way a screen reader does it, read and driven only through the accessibility interface,
// with a board on the wire. Runs under X11 (Xvfb) and under Wayland (weston).
#include "panel.h"
#include "peer.h"
#include "screenreader.h"
#include "testnet.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#undef signals // glib uses the word
#include <atspi/atspi.h>
#include <gio/gio.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {
const QString Caption = QStringLiteral("VARNEX  V1.0    22.04.2015  support@varnex.example");
const QStringList ButtonNames {"GET TEMP", "RELE1ON", "RELE1OFF", "RELE2ON", "RELE2OFF"};
constexpr int WaitMs = 30000;
// How long a screen reader waits for the answer to one question before it gives up on the panel.
constexpr int AnswerMs = 1000;
// libatspi's own deadlines, for everything else.
constexpr int DefaultAnswerMs = 800;
constexpr int DefaultStartupMs = 15000;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GRef = std::unique_ptr<T, GObjectUnref>;

QString take(gchar *text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QString name(AtspiAccessible *object)
{
    return take(atspi_accessible_get_name(object, nullptr));
}

QString text(AtspiAccessible *object)
{
    const GRef<AtspiText> iface(atspi_accessible_get_text_iface(object));
    return iface ? take(atspi_text_get_text(iface.get(), 0, -1, nullptr)) : QString();
}

QSize size(AtspiAccessible *object)
{
    const GRef<AtspiComponent> iface(atspi_accessible_get_component_iface(object));
    if (!iface)
        return {};
    AtspiPoint *point = atspi_component_get_size(iface.get(), nullptr);
    const QSize result = point ? QSize(point->x, point->y) : QSize();
    g_free(point);
    return result;
}

// What one text question asks, for messages.
QString describe(const char *method, int offset, int kind)
{
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(method)).arg(offset).arg(kind);
}

// One accessibility event as a screen reader receives it.
struct Event {
    QString type;
    QString sourcePath;
    int detail1;
    QString data;
};
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QProcess> m_panel;
    GRef<AtspiAccessible> m_frame;
    std::map<QString, GRef<AtspiAccessible>> m_buttons; // by name
    GRef<AtspiAccessible> m_addressField;
    GRef<AtspiAccessible> m_replyLabel;
    AtspiEventListener *m_listener = nullptr;
    QList<Event> m_events;

    static void onEvent(AtspiEvent *event, void *self)
    {
        Event seen {QString::fromUtf8(event->type),
            QString::fromUtf8(ATSPI_OBJECT(event->source)->path), event->detail1, {}};
        if (G_VALUE_HOLDS_STRING(&event->any_data))
            seen.data = QString::fromUtf8(g_value_get_string(&event->any_data));
        static_cast<TestAccessibility *>(self)->m_events.append(seen);
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    static QString pathOf(const GRef<AtspiAccessible> &object)
    {
        return QString::fromUtf8(ATSPI_OBJECT(object.get())->path);
    }

    // How many events of this type came from the source, with this text if one is given.
    qsizetype events(const QString &type, const GRef<AtspiAccessible> &source,
        const std::optional<QString> &data = std::nullopt) const
    {
        const QString path = pathOf(source);
        return std::count_if(m_events.cbegin(), m_events.cend(), [&](const Event &event) {
            return event.type == type && event.sourcePath == path && (!data || event.data == *data);
        });
    }

    // The panel's application on the bus, once it is there.
    GRef<AtspiAccessible> findApplication()
    {
        GRef<AtspiAccessible> found;
        const auto pid = static_cast<guint>(m_panel->processId());
        (void)QTest::qWaitFor(
            [&] {
                const GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
                const int count = atspi_accessible_get_child_count(desktop.get(), nullptr);
                for (int i = 0; i < count && !found; ++i) {
                    GRef<AtspiAccessible> app(
                        atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
                    if (app && atspi_accessible_get_process_id(app.get(), nullptr) == pid
                        && atspi_accessible_get_child_count(app.get(), nullptr) > 0)
                        found = std::move(app);
                }
                return bool(found);
            },
            WaitMs);
        return found;
    }

    // The controls under the frame, by their roles.
    void collect(AtspiAccessible *object)
    {
        const int count = atspi_accessible_get_child_count(object, nullptr);
        for (int i = 0; i < count; ++i) {
            GRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, nullptr));
            if (!child)
                continue;
            collect(child.get());
            const AtspiRole role = atspi_accessible_get_role(child.get(), nullptr);
            if (role == ATSPI_ROLE_NOTIFICATION)
                m_replyLabel = std::move(child);
            else if (role == ATSPI_ROLE_TEXT)
                m_addressField = std::move(child);
            else if (role == ATSPI_ROLE_PUSH_BUTTON)
                m_buttons[name(child.get())] = std::move(child);
        }
    }

    // Set by the first question the panel left unanswered: a frozen panel answers nothing more,
    // and the rows after it fail at once instead of waiting out every deadline.
    QString m_unanswered;
    QString m_failure; // what went wrong with the last question

    // Asks one question (call puts an error, if any, where it is given) within AnswerMs, and
    // says whether it was answered. After an error, a second question with a generous deadline
    // tells a frozen panel (no answer: the rows after fail at once) from a live one: an error
    // answer, which is fine where allowed, or the deadline passed on a busy machine, when the
    // question is asked once more with the generous deadline and must be answered then.
    bool ask(AtspiText *text, const QString &asked, const std::function<void(GError **)> &call,
        bool errorAllowed = false)
    {
        GError *error = nullptr;
        call(&error);
        if (!error)
            return true;
        m_failure = QStringLiteral("%1: %2").arg(asked, QString::fromUtf8(error->message));
        g_clear_error(&error);
        atspi_set_timeout(WaitMs, WaitMs);
        const auto restore = qScopeGuard([] { atspi_set_timeout(AnswerMs, AnswerMs); });
        g_free(atspi_text_get_text(text, 0, 1, &error));
        if (error) {
            g_clear_error(&error);
            m_unanswered = m_failure;
            return false;
        }
        if (errorAllowed)
            return true;
        call(&error);
        if (!error)
            return true;
        m_failure = QStringLiteral("%1: %2").arg(asked, QString::fromUtf8(error->message));
        g_clear_error(&error);
        return false;
    }

    // Every question a screen reader can ask of a text, at every offset from -1 to one past
    // its end, each answered within AnswerMs; what comes back is a part of the text.
    void askEverything(AtspiAccessible *object, const QString &whole)
    {
        const GRef<AtspiText> text(atspi_accessible_get_text_iface(object));
        QVERIFY(text);
        AtspiText *t = text.get();
        const int length = int(whole.size());
        int count = -1;
        QVERIFY2(ask(t, "GetCharacterCount",
                     [&](GError **e) { count = atspi_text_get_character_count(t, e); }),
            qPrintable(m_failure));
        QCOMPARE(count, length);

        // A range that came back: nothing, or a part of the text where it says it is.
        std::unique_ptr<AtspiTextRange, void (*)(AtspiTextRange *)> range(
            nullptr, [](AtspiTextRange *r) {
                g_free(r->content);
                g_free(r);
            });
        const auto rangeFits = [&] {
            const QString content = QString::fromUtf8(range->content);
            if (content.isEmpty())
                return true;
            const int start = range->start_offset;
            const int end = range->end_offset;
            return start >= 0 && start < end && end <= length
                && content == whole.mid(start, end - start);
        };
        using Question = AtspiTextRange *(*)(AtspiText *, gint, AtspiTextBoundaryType, GError **);
        const std::pair<const char *, Question> methods[] {
            {"GetTextAtOffset", &atspi_text_get_text_at_offset},
            {"GetTextBeforeOffset", &atspi_text_get_text_before_offset},
            {"GetTextAfterOffset", &atspi_text_get_text_after_offset},
        };
        // Every boundary and granularity there is; the first of each, CHAR, is 0.
        static_assert(ATSPI_TEXT_BOUNDARY_CHAR == 0 && ATSPI_TEXT_GRANULARITY_CHAR == 0);
        constexpr int Boundaries = ATSPI_TEXT_BOUNDARY_LINE_END + 1;
        constexpr int Granularities = ATSPI_TEXT_GRANULARITY_PARAGRAPH + 1;
        for (int offset = -1; offset <= length + 1; ++offset) {
            for (int boundary = 0; boundary < Boundaries; ++boundary) {
                for (const auto &[method, question] : methods) {
                    const QString asked = describe(method, offset, boundary);
                    QVERIFY2(ask(t, asked,
                                 [&, q = question](GError **e) {
                                     range.reset(q(t, offset,
                                         static_cast<AtspiTextBoundaryType>(boundary), e));
                                 }),
                        qPrintable(m_failure));
                    QVERIFY2(range, qPrintable(asked));
                    // What lies at an offset inside the text holds it.
                    const bool at = question == &atspi_text_get_text_at_offset;
                    if (at && offset >= 0 && offset < length) {
                        QVERIFY2(range->start_offset <= offset && offset < range->end_offset,
                            qPrintable(asked));
                    }
                    QVERIFY2(rangeFits(), qPrintable(asked));
                }
            }
            // Newer than what Qt 6.4 answers: an error then, but an answer.
            for (int granularity = 0; granularity < Granularities; ++granularity) {
                const QString asked = describe("GetStringAtOffset", offset, granularity);
                QVERIFY2(ask(
                             t, asked,
                             [&](GError **e) {
                                 range.reset(atspi_text_get_string_at_offset(
                                     t, offset, static_cast<AtspiTextGranularity>(granularity), e));
                             },
                             true),
                    qPrintable(m_failure));
                QVERIFY2(range && rangeFits(), qPrintable(asked));
            }
            guint character = 0;
            QVERIFY2(ask(t, describe("GetCharacterAtOffset", offset, 0),
                         [&](GError **e) {
                             character = atspi_text_get_character_at_offset(t, offset, e);
                         }),
                qPrintable(m_failure));
            if (offset >= 0 && offset < length && whole.at(offset).unicode() < 0x80)
                QCOMPARE(character, guint(whole.at(offset).unicode()));
            for (const auto coords : {ATSPI_COORD_TYPE_SCREEN, ATSPI_COORD_TYPE_WINDOW}) {
                QVERIFY2(ask(t, describe("GetCharacterExtents", offset, coords),
                             [&](GError **e) {
                                 g_free(atspi_text_get_character_extents(t, offset, coords, e));
                             }),
                    qPrintable(m_failure));
                QVERIFY2(ask(t, describe("GetRangeExtents", offset, coords),
                             [&](GError **e) {
                                 g_free(atspi_text_get_range_extents(t, 0, offset, coords, e));
                             }),
                    qPrintable(m_failure));
                QVERIFY2(ask(t, describe("GetOffsetAtPoint", offset, coords),
                             [&](GError **e) {
                                 atspi_text_get_offset_at_point(t, offset, offset, coords, e);
                             }),
                    qPrintable(m_failure));
            }
            for (const gboolean defaults : {gboolean(FALSE), gboolean(TRUE)}) {
                QVERIFY2(ask(t, describe("GetAttributeRun", offset, defaults),
                             [&](GError **e) {
                                 gint start = -2;
                                 gint end = -2;
                                 if (GHashTable *run = atspi_text_get_attribute_run(
                                         t, offset, defaults, &start, &end, e))
                                     g_hash_table_unref(run);
                             }),
                    qPrintable(m_failure));
            }
            QVERIFY2(
                ask(t, describe("GetText", offset, offset + 1),
                    [&](GError **e) { g_free(atspi_text_get_text(t, offset, offset + 1, e)); }),
                qPrintable(m_failure));
            QVERIFY2(ask(t, describe("GetSelection", offset, 0),
                         [&](GError **e) { g_free(atspi_text_get_selection(t, offset, e)); }),
                qPrintable(m_failure));
        }
        int selections = -1;
        QVERIFY2(ask(t, "GetNSelections",
                     [&](GError **e) { selections = atspi_text_get_n_selections(t, e); }),
            qPrintable(m_failure));
        QVERIFY(selections >= 0 && selections <= 1);
        int caret = -1;
        QVERIFY2(ask(t, "GetCaretOffset",
                     [&](GError **e) { caret = atspi_text_get_caret_offset(t, e); }),
            qPrintable(m_failure));
        QVERIFY(caret >= 0 && caret <= length);
        QVERIFY2(ask(t, "GetDefaultAttributes",
                     [&](GError **e) {
                         if (GHashTable *defaults = atspi_text_get_default_attributes(t, e))
                             g_hash_table_unref(defaults);
                     }),
            qPrintable(m_failure));
        QString all;
        QVERIFY2(
            ask(t, "GetText", [&](GError **e) { all = take(atspi_text_get_text(t, 0, -1, e)); }),
            qPrintable(m_failure));
        QCOMPARE(all, whole);
    }

    // One word or sentence question and what it must answer.
    void expect(AtspiAccessible *object, int offset, AtspiTextBoundaryType boundary,
        const QString &content, int start, int end)
    {
        const GRef<AtspiText> text(atspi_accessible_get_text_iface(object));
        AtspiTextRange *range = nullptr;
        QVERIFY2(ask(text.get(), describe("GetTextAtOffset", offset, boundary),
                     [&](GError **e) {
                         if (range)
                             g_free(range->content);
                         g_free(range);
                         range = atspi_text_get_text_at_offset(text.get(), offset, boundary, e);
                     }),
            qPrintable(m_failure));
        const QString got = take(range->content);
        const QPair<int, int> span(range->start_offset, range->end_offset);
        g_free(range);
        QCOMPARE(got, content);
        QCOMPARE(span, qMakePair(start, end));
    }

    void press(const QString &buttonName)
    {
        const auto button = m_buttons.find(buttonName);
        QVERIFY2(button != m_buttons.end(), qPrintable(buttonName));
        const GRef<AtspiAction> action(atspi_accessible_get_action_iface(button->second.get()));
        QVERIFY(action);
        int press = -1;
        const int count = atspi_action_get_n_actions(action.get(), nullptr);
        for (int i = 0; i < count && press < 0; ++i) {
            if (take(atspi_action_get_action_name(action.get(), i, nullptr)) == "Press")
                press = i;
        }
        QVERIFY2(press >= 0, "no Press action");
        QVERIFY(atspi_action_do_action(action.get(), press, nullptr));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run me through tests/netns/run.sh");
        // What a screen reader does when it starts: accessibility on, on the session bus.
        const QString failure = SwitchScreenReaderOn(WaitMs);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_listener = atspi_event_listener_new(&TestAccessibility::onEvent, this, nullptr);
        for (const char *type : {"object:text-changed", "object:state-changed:showing"})
            QVERIFY(atspi_event_listener_register(m_listener, type, nullptr));

        m_panel = StartPanel(DesktopEnvironment());
        QVERIFY(m_panel);

        const GRef<AtspiAccessible> app = findApplication();
        QVERIFY2(app, "the panel did not show up on the accessibility bus");
        QCOMPARE(atspi_accessible_get_child_count(app.get(), nullptr), 1);
        m_frame.reset(atspi_accessible_get_child_at_index(app.get(), 0, nullptr));
        QVERIFY(m_frame);
        collect(m_frame.get());
    }

    void init()
    {
        if (!m_unanswered.isEmpty())
            QFAIL(qPrintable("the panel stopped answering at " + m_unanswered));
    }

    void cleanupTestCase()
    {
        if (m_listener)
            g_object_unref(m_listener);
        if (m_panel) {
            m_panel->terminate();
            m_panel->waitForFinished();
        }
    }

    // The display the runner asked for is the one the panel uses: under Wayland there is no X
    // server to fall back to, and the panel has loaded Qt's Wayland platform, not its X11 one.
    // The Wayland platform's plugin is platforms/libqwayland-generic.so (or -egl.so) up to Qt
    // 6.8, platforms/libqwayland.so from 6.11.
    void platform()
    {
        static const QByteArray wayland("/platforms/libqwayland");
        const QString wanted = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb"));
        QVERIFY(wanted == "xcb" || wanted == "wayland");
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_panel->processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        if (wanted == "wayland") {
            QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
            QVERIFY(loaded.contains(wayland));
            QVERIFY(!loaded.contains("/platforms/libqxcb.so"));
        } else {
            QVERIFY(loaded.contains("/platforms/libqxcb.so"));
            QVERIFY(!loaded.contains(wayland));
        }
    }

    void tree()
    {
        QCOMPARE(atspi_accessible_get_role(m_frame.get(), nullptr), ATSPI_ROLE_FRAME);
        QCOMPARE(name(m_frame.get()), Caption);
        QCOMPARE(size(m_frame.get()), QSize(407, 189));

        QVERIFY(m_addressField);
        QCOMPARE(name(m_addressField.get()), QStringLiteral("IP  ESP8266"));
        QCOMPARE(text(m_addressField.get()), QStringLiteral("192.168.4.1"));

        QStringList buttons;
        for (const auto &button : m_buttons)
            buttons.append(button.first);
        QStringList expected = ButtonNames;
        expected.sort();
        QCOMPARE(buttons, expected);

        // Before any reply the label says nothing: not its group's title.
        QVERIFY(m_replyLabel);
        QCOMPARE(name(m_replyLabel.get()), QString());
        QCOMPARE(text(m_replyLabel.get()), QString());
    }

    void setAddress()
    {
        const GRef<AtspiEditableText> field(
            atspi_accessible_get_editable_text_iface(m_addressField.get()));
        QVERIFY(field);
        QVERIFY(atspi_editable_text_set_text_contents(field.get(), TestNet::Board, nullptr));
        QTRY_COMPARE_WITH_TIMEOUT(
            text(m_addressField.get()), QString::fromLatin1(TestNet::Board), WaitMs);
    }

    void command_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("heard");
        QTest::newRow("RELE1ON") << "RELE1ON" << QByteArray("!SetR1_1\r") << QByteArray("R1 ON")
                                 << "R1 ON";
        QTest::newRow("GET TEMP") << "GET TEMP" << QByteArray("!GetAll\r")
                                  << QByteArray("T=23.5 R1=1 R2=0\r\n") << "T=23.5 R1=1 R2=0\n";
        // The same reply again is news again.
        QTest::newRow("GET TEMP, same reply")
            << "GET TEMP" << QByteArray("!GetAll\r") << QByteArray("T=23.5 R1=1 R2=0\r\n")
            << "T=23.5 R1=1 R2=0\n";
    }

    void command()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, reply);
        QFETCH(QString, heard);

        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        QVERIFY(board.isOpen());
        press(button);
        const auto datagram = board.receive(WaitMs);
        QVERIFY2(datagram, "nothing reached the board");
        QCOMPARE(datagram->bytes, sent);
        QCOMPARE(datagram->fromIP, QString::fromLatin1(TestNet::Panel));
        QCOMPARE(datagram->fromPort, quint16(7777));

        const QString before = text(m_replyLabel.get());
        m_events.clear();
        board.sendTo(TestNet::Panel, 7777, reply);
        // The label's text becomes the reply in place of the one before, and the notification
        // shows anew: what Orca speaks.
        const QString inserted = QStringLiteral("object:text-changed:insert");
        const QString shown = QStringLiteral("object:state-changed:showing");
        QTRY_COMPARE_WITH_TIMEOUT(events(inserted, m_replyLabel, heard), 1, WaitMs);
        if (!before.isEmpty()) {
            QCOMPARE(events(QStringLiteral("object:text-changed:delete"), m_replyLabel, before), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(events(shown, m_replyLabel), 1, WaitMs);
        QVERIFY(std::all_of(m_events.cbegin(), m_events.cend(),
            [&](const Event &event) { return event.type != shown || event.detail1 == 1; }));
        QCOMPARE(text(m_replyLabel.get()), heard);
        QCOMPARE(name(m_replyLabel.get()), heard);
    }

    // Every text question a screen reader can ask is answered at once, on the address field and
    // on the reply label with each kind of reply; the window stays live. Word and sentence
    // questions at the start or the end of a text once left the panel spinning for good.
    void textQuestions_data()
    {
        QTest::addColumn<bool>("label");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("firstWord"); // the word at offset 0
        QTest::addColumn<QString>("lastWord"); // the word at the end, where typing leaves the caret
        QTest::newRow("address field")
            << false << QByteArray() << TestNet::Board << TestNet::Board << TestNet::Board;
        QTest::newRow("label, empty reply") << true << QByteArray("") << ""
                                            << ""
                                            << "";
        QTest::newRow("label, command echoed") << true << QByteArray("!SetR1_1\r") << "!SetR1_1\n"
                                               << "!"
                                               << "\n";
        QTest::newRow("label, one line") << true << QByteArray("R1 ON") << "R1 ON"
                                         << "R1"
                                         << "ON";
        QTest::newRow("label, several lines")
            << true << QByteArray("T=23.5. R1=1\r\nR2=0\rend.\n\nok")
            << "T=23.5. R1=1\nR2=0\nend.\n\nok"
            << "T"
            << "ok";
    }
    void textQuestions()
    {
        QFETCH(bool, label);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QFETCH(QString, firstWord);
        QFETCH(QString, lastWord);
        const GRef<AtspiAccessible> &object = label ? m_replyLabel : m_addressField;
        if (label) {
            Peer board(Peer::BoardSide, TestNet::Board, 7777);
            QVERIFY(board.isOpen());
            board.sendTo(TestNet::Panel, 7777, reply);
            QTRY_COMPARE_WITH_TIMEOUT(text(m_replyLabel.get()), shown, WaitMs);
        }
        QCOMPARE(text(object.get()), shown);
        atspi_set_timeout(AnswerMs, AnswerMs);
        askEverything(object.get(), shown);
        const int length = int(shown.size());
        for (const auto boundary : {ATSPI_TEXT_BOUNDARY_WORD_START, ATSPI_TEXT_BOUNDARY_WORD_END}) {
            if (QTest::currentTestFailed())
                break;
            if (shown.isEmpty()) {
                expect(object.get(), 0, boundary, {}, -1, -1);
                continue;
            }
            expect(object.get(), 0, boundary, firstWord, 0, int(firstWord.size()));
            for (const int end : {-1, length})
                expect(
                    object.get(), end, boundary, lastWord, length - int(lastWord.size()), length);
            expect(object.get(), length + 1, boundary, {}, -1, -1);
        }
        atspi_set_timeout(DefaultAnswerMs, DefaultStartupMs);
        if (QTest::currentTestFailed())
            return;

        // The window is live: a press goes out and its reply shows.
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        press("RELE2OFF");
        const auto datagram = board.receive(WaitMs);
        QVERIFY2(datagram, "nothing reached the board");
        QCOMPARE(datagram->bytes, QByteArray("!SetR0_2\r"));
        board.sendTo(TestNet::Panel, 7777, "R2 OFF");
        QTRY_COMPARE_WITH_TIMEOUT(text(m_replyLabel.get()), QStringLiteral("R2 OFF"), WaitMs);
    }
};

QTEST_GUILESS_MAIN(TestAccessibility)
#include "tst_a11y.moc"
