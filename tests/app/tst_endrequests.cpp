// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The system's requests to end (signals), in-process: each quits the event loop, unless it was
// ignored when the program started; once one is taken, the signals are as they were, so that the
// next ends a program that did not end after the first.
#include "app/endrequests.h"
#include "deadline.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> Requests = {SIGTERM, SIGHUP, SIGINT};

// The signal the stand-in for the default action caught last, 0 for none.
volatile std::sig_atomic_t caught = 0;
void standIn(int signal)
{
    caught = signal;
}

void setAction(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// The signals' actions as the program finds them when it starts: ignored, or the stand-in for the
// default, which would end the test. What was there before comes back with the object.
class ActionsAtStart {
public:
    explicit ActionsAtStart(const QList<int> &ignored)
    {
        caught = 0;
        for (std::size_t i = 0; i < Requests.size(); ++i) {
            ::sigaction(Requests[i], nullptr, &m_before[i]);
            setAction(Requests[i], ignored.contains(Requests[i]) ? SIG_IGN : standIn);
        }
    }
    ~ActionsAtStart()
    {
        for (std::size_t i = 0; i < Requests.size(); ++i)
            ::sigaction(Requests[i], &m_before[i], nullptr);
    }
    ActionsAtStart(const ActionsAtStart &) = delete;
    ActionsAtStart &operator=(const ActionsAtStart &) = delete;

private:
    std::array<struct sigaction, Requests.size()> m_before {};
};

// Counts the application's quits, as EndWithoutWaiting sees them.
class QuitCounter : public QObject {
public:
    QuitCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int quits() const { return m_quits; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_quits += watched == QCoreApplication::instance() && event->type() == QEvent::Quit;
        return false;
    }

private:
    int m_quits = 0;
};

// Tells once the event loop has heard a byte written after the signal was raised. A signal
// handler writes its byte before raise() returns, and the loop hears every descriptor that is
// ready at once: by the time it hears this one, it has heard the handler's too.
class Marker : public QObject {
public:
    explicit Marker(std::function<void()> heard)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0)
            return;
        auto *notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, heard = std::move(heard)] {
            notifier->setEnabled(false);
            heard();
        });
    }
    ~Marker() override
    {
        qDeleteAll(findChildren<QSocketNotifier *>()); // before the sockets they watch go
        for (const int socket : m_sockets) {
            if (socket >= 0)
                ::close(socket);
        }
    }
    Marker(const Marker &) = delete;
    Marker &operator=(const Marker &) = delete;

    bool isOpen() const { return m_sockets[0] >= 0; }
    void write()
    {
        const char byte = 0;
        QCOMPARE(::write(m_sockets[0], &byte, 1), ssize_t(1));
    }

private:
    int m_sockets[2] = {-1, -1};
};
} // namespace

class TestEndRequests : public QObject {
    Q_OBJECT

private slots:
    void request_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QList<int>>("ignored"); // at the program's start
        QTest::addColumn<bool>("ends");
        QTest::newRow("SIGTERM, as systemd sends at logout") << SIGTERM << QList<int>() << true;
        QTest::newRow("SIGHUP, as systemd sends after it") << SIGHUP << QList<int>() << true;
        QTest::newRow("SIGINT, Ctrl+C") << SIGINT << QList<int>() << true;
        QTest::newRow("SIGHUP under nohup") << SIGHUP << QList<int> {SIGHUP} << false;
        QTest::newRow("SIGINT in a shell's background job")
            << SIGINT << QList<int> {SIGINT} << false;
        QTest::newRow("SIGTERM under nohup") << SIGTERM << QList<int> {SIGHUP} << true;
    }
    // A request quits the event loop once; a signal ignored when the program started stays
    // ignored, and quits nothing.
    void request()
    {
        QFETCH(int, signal);
        QFETCH(QList<int>, ignored);
        QFETCH(bool, ends);
        const ActionsAtStart actions(ignored);
        QObject owner;
        new EndRequests(&owner);
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        QCOMPARE(now.sa_handler == SIG_IGN, !ends);

        const QuitCounter counter;
        QObject guard; // drops what is still to come once the test is over
        bool overran = false;
        Marker marker([&] { QTimer::singleShot(0, &guard, [] { QCoreApplication::exit(0); }); });
        QVERIFY(marker.isOpen());
        QTimer::singleShot(0, &guard, [&] {
            std::raise(signal);
            marker.write();
        });
        QTimer::singleShot(WaitDeadlineMs, &guard, [&] {
            overran = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!overran);
        QCOMPARE(counter.quits(), ends ? 1 : 0);
        QCOMPARE(int(caught), 0); // the program had the signal, not its default action
    }

    void secondRequest_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << SIGTERM << SIGTERM;
        QTest::newRow("SIGTERM, then SIGHUP, as systemd sends them") << SIGTERM << SIGHUP;
        QTest::newRow("Ctrl+C, then SIGTERM") << SIGINT << SIGTERM;
    }
    // The program asked to end by a signal, and still there when the next comes (hung, say): the
    // next has its default action, and ends it.
    void secondRequest()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        const ActionsAtStart actions({});
        QObject owner;
        new EndRequests(&owner);
        QObject guard;
        bool overran = false;
        QTimer::singleShot(0, &guard, [first] { std::raise(first); });
        QTimer::singleShot(WaitDeadlineMs, &guard, [&] {
            overran = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!overran);
        QCOMPARE(int(caught), 0);
        std::raise(second); // its action runs before raise() returns
        QCOMPARE(int(caught), second);
    }

    // Gone with its owner, the watch leaves each signal its action from before.
    void leavesActionsAsTheyWere()
    {
        const ActionsAtStart actions({SIGHUP});
        {
            QObject owner;
            new EndRequests(&owner);
        }
        for (const int signal : Requests) {
            struct sigaction now = {};
            ::sigaction(signal, nullptr, &now);
            QVERIFY(now.sa_handler == (signal == SIGHUP ? SIG_IGN : standIn));
        }
    }
};

QTEST_GUILESS_MAIN(TestEndRequests)
#include "tst_endrequests.moc"
