// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// What a blind user hears: the real screen reader (Orca) against the real program, driven by the
// keyboard alone, with a board on the wire. What Orca says is read from its debug log, whose
// "SPEECH OUTPUT" lines are what it hands to the speech synthesizer. Runs under X11 (Xvfb with
// openbox) and natively under Wayland (mutter), each on its own session bus.
#include "panel.h"
#include "peer.h"
#include "testnet.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#undef signals // glib uses the word
#include <gio/gio.h>

#include <fcntl.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

namespace {
const QString Caption = QStringLiteral("VARNEX  V1.0    22.04.2015  support@varnex.example");
const QString FieldName = QStringLiteral("IP  ESP8266 text");
// One deadline for the whole test: Orca, the speech server and the panel start on a busy machine.
constexpr int DeadlineMs = 240000;

// Keys as X11 names them (the names xdotool takes); a "+" joins a modifier to its key.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual bool press(const QString &keys) = 0;
    virtual bool type(const QString &text) = 0;
};

// Under X11: real key events through the X server (XTEST), as xdotool makes them.
class XKeyboard : public Keyboard {
public:
    bool press(const QString &keys) override { return xdotool({"key", keys}); }
    bool type(const QString &text) override { return xdotool({"type", "--delay", "50", text}); }

private:
    // Waited for with Qt's events running: Orca's log must be read meanwhile, or Orca stops on a
    // full terminal and the keys wait for Orca.
    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

// Under mutter: its own virtual keyboard, a remote-desktop session on the session bus.
class MutterKeyboard : public Keyboard {
public:
    MutterKeyboard()
    {
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GVariant *reply = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
            "CreateSession", nullptr);
        if (!reply)
            return;
        const gchar *path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        m_session = QByteArray(path);
        g_variant_unref(reply);
        reply = call(m_session, Session, "Start", nullptr);
        if (!reply) {
            m_session.clear();
            return;
        }
        g_variant_unref(reply);
        // Mutter makes the keyboard on the first key, which is lost: a Shift on its own, before
        // any window or Orca is there to see it.
        if (!press(QStringLiteral("shift")))
            m_session.clear();
    }
    ~MutterKeyboard() override
    {
        if (!m_session.isEmpty()) {
            if (GVariant *reply = call(m_session, Session, "Stop", nullptr))
                g_variant_unref(reply);
        }
        if (m_bus)
            g_object_unref(m_bus);
    }
    bool isReady() const { return !m_session.isEmpty(); }

    bool press(const QString &keys) override
    {
        QList<quint32> syms;
        for (const QString &name : keys.split(QLatin1Char('+')))
            syms.append(keysym(name));
        if (syms.contains(0))
            return false;
        bool ok = true;
        for (const quint32 sym : syms)
            ok = ok && notify(sym, true);
        for (auto sym = syms.crbegin(); sym != syms.crend(); ++sym)
            ok = ok && notify(*sym, false);
        return ok;
    }
    bool type(const QString &text) override
    {
        bool ok = true;
        for (const QChar c : text) // printable ASCII: its keysym is its code
            ok = ok && notify(c.unicode(), true) && notify(c.unicode(), false);
        return ok;
    }

private:
    static constexpr const char *Session = "org.gnome.Mutter.RemoteDesktop.Session";
    GDBusConnection *m_bus = nullptr;
    QByteArray m_session;

    static quint32 keysym(const QString &name)
    {
        static const QHash<QString, quint32> named {
            {"Tab", 0xff09}, {"shift", 0xffe1}, {"KP_Up", 0xff97}, {"space", 0x20}};
        return named.value(name, 0);
    }
    bool notify(quint32 sym, bool pressed)
    {
        GVariant *reply = call(m_session, Session, "NotifyKeyboardKeysym",
            g_variant_new("(ub)", sym, pressed ? TRUE : FALSE));
        if (reply)
            g_variant_unref(reply);
        return reply;
    }
    GVariant *call(const QByteArray &path, const char *iface, const char *method, GVariant *args)
    {
        if (!m_bus)
            return nullptr;
        GError *error = nullptr;
        GVariant *reply
            = g_dbus_connection_call_sync(m_bus, "org.gnome.Mutter.RemoteDesktop", path.constData(),
                iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (error) {
            qWarning("%s: %s", method, error->message);
            g_error_free(error);
        }
        return reply;
    }
};

// What Orca 43, 48 and 51 say differently of the same thing, said one way: 48 leaves the full
// stop off some utterances, 43 and 48 say a window's title with " frame" after it and 51 without,
// and 48 calls a push button a button.
QString inOneWording(QString utterance)
{
    static const QRegularExpression pushButton(QStringLiteral(" push button$"));
    static const QRegularExpression frame(QStringLiteral(" frame$"));
    if (utterance.endsWith(QLatin1Char('.')))
        utterance.chop(1);
    return utterance.replace(pushButton, QStringLiteral(" button")).remove(frame);
}

// Orca's debug log, read as it is written. Orca writes it through a terminal (a pseudo-terminal
// made here), which Python buffers line by line: into a file it would hold back whole blocks.
class OrcaLog : public QObject {
public:
    bool open()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return false;
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
        // Held open, so that the terminal lives until Orca opens it; raw, so that lines stay as
        // written (no carriage returns added).
        m_slave = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode {};
        if (m_slave < 0 || tcgetattr(m_slave, &mode) != 0)
            return false;
        cfmakeraw(&mode);
        if (tcsetattr(m_slave, TCSANOW, &mode) != 0)
            return false;
        // VARNEX_ORCA_LOG names a file to keep the whole log in, to see why Orca said what it did.
        if (qEnvironmentVariableIsSet("VARNEX_ORCA_LOG")) {
            m_copy.setFileName(qEnvironmentVariable("VARNEX_ORCA_LOG"));
            if (!m_copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return false;
        }
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &OrcaLog::read);
        return true;
    }
    ~OrcaLog() override
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path() const { return m_slavePath; }
    const QStringList &spoken() const { return m_spoken; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    QStringList m_spoken;
    QFile m_copy;

    void read()
    {
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, count);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            if (m_copy.isOpen())
                m_copy.write(m_pending.left(end + 1));
            parse(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }
    // "hh:mm:ss.micros - SPEECH OUTPUT: 'text'", with the voice after it: "{...}" or "[{...}]".
    void parse(const QString &line)
    {
        static const QRegularExpression speech(
            QStringLiteral("SPEECH OUTPUT: '(.*)'(\\s*[\\[{].*)?$"));
        const QRegularExpressionMatch match = speech.match(line);
        if (!match.hasMatch())
            return;
        const QString said = inOneWording(match.captured(1));
        // Orca 48 says "notification" and the message as two utterances, Orca 43 as one.
        if (!m_spoken.isEmpty() && m_spoken.constLast() == QLatin1String("notification"))
            m_spoken.last() += QLatin1Char(' ') + said;
        else
            m_spoken.append(said);
    }
};

bool isKeyEcho(const QString &utterance)
{
    // Orca 43 names each key pressed with a space after it: "tab ", "left shift ", "space ".
    // Orca 48 leaves the space off, but names no key where next() listens.
    return utterance.endsWith(QLatin1Char(' '));
}
} // namespace

class TestOrca : public QObject {
    Q_OBJECT

private:
    QDeadlineTimer m_deadline;
    QTemporaryDir m_home;
    std::unique_ptr<OrcaLog> m_log;
    std::unique_ptr<Keyboard> m_keyboard;
    std::unique_ptr<QProcess> m_speechServer;
    std::unique_ptr<QProcess> m_orca;
    std::unique_ptr<QProcess> m_panel;
    qsizetype m_heard = 0; // what Orca said up to here is accounted for

    int left() const { return int(m_deadline.remainingTime()); }

    // Waits for Orca to say one of these, after what is accounted for; then that is accounted for
    // too. Returns what it said, or nothing.
    QString await(const QStringList &utterances)
    {
        QString said;
        (void)QTest::qWaitFor(
            [&] {
                // The last utterance may still grow (see OrcaLog), so each look starts over.
                for (qsizetype at = m_heard; at < m_log->spoken().size(); ++at) {
                    if (utterances.contains(m_log->spoken().at(at))) {
                        said = m_log->spoken().at(at);
                        m_heard = at + 1;
                        return true;
                    }
                }
                return false;
            },
            left());
        return said;
    }
    bool await(const QString &utterance) { return !await(QStringList {utterance}).isEmpty(); }

    // The next thing Orca says, not counting the names of keys pressed.
    QString next()
    {
        QString said;
        (void)QTest::qWaitFor(
            [&] {
                while (m_heard < m_log->spoken().size()) {
                    said = m_log->spoken().at(m_heard++);
                    if (!isKeyEcho(said))
                        return true;
                }
                return false;
            },
            left());
        return said;
    }

    // Everything Orca has said, for a failure's message.
    QByteArray transcript() const
    {
        return ("Orca said:\n  " + m_log->spoken().join(QStringLiteral("\n  "))).toUtf8();
    }

    void stop(std::unique_ptr<QProcess> &process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 15000)) {
            process->kill();
            process->waitForFinished();
        }
    }

    // Focus comes into the address field: Orca names the field, then reads the address, whole
    // and selected. Qt's line edit would select its text before it reports the focus, and Orca
    // 48 then now and then took the field from the caret's move, silently, without its name;
    // the panel's field reports the focus first, so both releases say the name every time.
    void checkFieldFocused(const QString &address)
    {
        QVERIFY2(await(FieldName), transcript().constData());
        QCOMPARE(next(), address + QStringLiteral(" selected"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run me through tests/netns/run.sh");
        m_deadline = QDeadlineTimer(DeadlineMs);
        QVERIFY(m_home.isValid());
        const QString home = m_home.path();
        QProcessEnvironment env = DesktopEnvironment();
        // Orca's settings and the speech server's stay here, nothing from the user's own.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + "/data");
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));

        // The speech server, with espeak-ng speaking into libao's null output: there is no sound
        // server, and one waiting for a sound device stalls Orca after its first sentence.
        QVERIFY(QDir(home).mkpath(QStringLiteral("speechd")));
        QFile config(home + "/speechd/speechd.conf");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("AddModule \"espeak-ng\" \"sd_espeak-ng\" "
                     "\"/etc/speech-dispatcher/modules/espeak-ng.conf\"\n"
                     "DefaultModule espeak-ng\n"
                     "AudioOutputMethod \"libao\"\n");
        config.close();
        QFile libao(home + "/.libao");
        QVERIFY(libao.open(QIODevice::WriteOnly));
        libao.write("default_driver=null\n");
        libao.close();
        const QString socket = home + "/speechd.sock";
        m_speechServer = std::make_unique<QProcess>();
        m_speechServer->setProcessEnvironment(env);
        m_speechServer->setStandardOutputFile(QProcess::nullDevice());
        m_speechServer->setStandardErrorFile(home + "/speech-dispatcher.err");
        m_speechServer->start(QStringLiteral("speech-dispatcher"),
            {"--run-single", "--config-dir", home + "/speechd", "--socket-path", socket,
                "--timeout", "0", "--log-dir", home});
        QVERIFY(m_speechServer->waitForStarted());
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(socket); }, left()),
            "the speech server did not start");
        env.insert(QStringLiteral("SPEECHD_ADDRESS"), "unix_socket:" + socket);

        if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("wayland")) {
            auto keyboard = std::make_unique<MutterKeyboard>();
            QVERIFY2(keyboard->isReady(), "no virtual keyboard from mutter");
            m_keyboard = std::move(keyboard);
        } else {
            m_keyboard = std::make_unique<XKeyboard>();
        }

        m_log = std::make_unique<OrcaLog>();
        QVERIFY(m_log->open());
        m_orca = std::make_unique<QProcess>();
        QProcessEnvironment orcaEnv = env;
        orcaEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_orca->setProcessEnvironment(orcaEnv);
        m_orca->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_orca->setStandardOutputFile(QProcess::nullDevice());
        m_orca->start(QStringLiteral("orca"), {"--debug-file=" + m_log->path()});
        QVERIFY(m_orca->waitForStarted());
        QVERIFY2(await(QStringLiteral("Screen reader on")), transcript().constData());

        m_panel = StartPanel(env);
        QVERIFY(m_panel);
    }

    void cleanupTestCase()
    {
        qInfo("%s", transcript().constData());
        stop(m_panel);
        stop(m_orca);
        stop(m_speechServer);
        m_keyboard.reset();
    }

    // The window by its caption, then the field it starts in: its name and the whole address.
    void appearance()
    {
        QVERIFY2(await(Caption), transcript().constData());
        checkFieldFocused(QStringLiteral("192.168.4.1"));
        // Asked for the current line (KP_8, the desktop layout's key), Orca reads it again.
        QVERIFY(m_keyboard->press(QStringLiteral("KP_Up")));
        QCOMPARE(next(), QStringLiteral("192.168.4.1"));
    }

    // Tab goes on to the buttons, each spoken by its name; Shift+Tab comes back to the field.
    void tabOrder()
    {
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        QVERIFY2(await(QStringLiteral("GET TEMP button")), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        QVERIFY2(await(QStringLiteral("RELE1ON button")), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("shift+Tab")));
        QVERIFY2(await(QStringLiteral("GET TEMP button")), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("shift+Tab")));
        checkFieldFocused(QStringLiteral("192.168.4.1"));
    }

    // A board address typed over the selected default; Orca reads it whole when asked for the
    // current line, and when the focus comes back to the field.
    void typedAddress()
    {
        QVERIFY(m_keyboard->type(QString::fromLatin1(TestNet::Board)));
        QVERIFY(m_keyboard->press(QStringLiteral("KP_Up")));
        QVERIFY2(await(QString::fromLatin1(TestNet::Board)), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        QVERIFY2(await(QStringLiteral("GET TEMP button")), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("shift+Tab")));
        checkFieldFocused(QString::fromLatin1(TestNet::Board));
    }

    // A command from RELE1ON: the board's reply is spoken while the focus stays on the button,
    // and the same reply again is spoken again.
    void reply()
    {
        Peer board(Peer::BoardSide, TestNet::Board, 7777);
        QVERIFY(board.isOpen());
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        QVERIFY2(await(QStringLiteral("GET TEMP button")), transcript().constData());
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        QVERIFY2(await(QStringLiteral("RELE1ON button")), transcript().constData());
        const qsizetype onButton = m_heard;
        for (int time = 0; time < 2; ++time) {
            QVERIFY(m_keyboard->press(QStringLiteral("space")));
            const auto datagram = board.receive(left());
            QVERIFY2(datagram, "nothing reached the board");
            QCOMPARE(datagram->bytes, QByteArray("!SetR1_1\r"));
            board.sendTo(TestNet::Panel, 7777, "R1 ON");
            QVERIFY2(await(QStringLiteral("notification R1 ON")), transcript().constData());
        }
        // No focus change on the way: the reply came while the focus stayed on the button.
        QVERIFY2(!m_log->spoken().mid(onButton).contains(QStringLiteral("RELE1ON button")),
            transcript().constData());
    }

    // Tab on from the last button comes round to the field, and Orca reads the address whole.
    void tabAround()
    {
        for (const char *button : {"RELE1OFF", "RELE2OFF", "RELE2ON"}) {
            QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
            QVERIFY2(await(QString::fromLatin1(button) + QStringLiteral(" button")),
                transcript().constData());
        }
        QVERIFY(m_keyboard->press(QStringLiteral("Tab")));
        checkFieldFocused(QString::fromLatin1(TestNet::Board));
    }
};

QTEST_GUILESS_MAIN(TestOrca)
#include "tst_orca.moc"
