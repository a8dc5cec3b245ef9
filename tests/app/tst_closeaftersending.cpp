// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Closing the window while commands wait for their names, in-process (offscreen) with the real
// error boxes: the window stays up under each box its commands' failures open, whenever they
// come, and closes once the last box has been read.
#include "app/closeaftersending.h"
#include "app/errordisplay.h"
#include "board/commands.h"
#include "board/dispatch.h"
#include "board/sendcommand.h"
#include "board/tnmudp.h"
#include "deadline.h"
#include "nameserver.h"
#include "peer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <bitset>
#include <optional>

class TestCloseAfterSending : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        SetFailureDisplay(ShowException);
        SetErrorBox({}); // the real, modal box
    }

    void failuresWhileWaiting_data()
    {
        QTest::addColumn<QStringList>("names"); // pressed in turn, then the window is closed
        QTest::addColumn<QStringList>("boxes"); // their texts, in the order they come
        const QString canceled = QStringLiteral("Host Lookup Canceled.");
        // However the two answers come, the second failure comes while a box is up: under the
        // first, or as the second box, opened as the first is taken away.
        QTest::newRow("a lookup fails, then a send")
            << QStringList {"nosuch.test", "unreachable.test"}
            << QStringList {canceled, "Cannot send to 10.9.9.9 port 7777: Network is unreachable."};
        QTest::newRow("two lookups fail: one box")
            << QStringList {"nosuch.test", "nobody.test"} << QStringList {canceled};
    }
    // Closed while commands wait for names that fail: each failure's box comes up over the
    // window, which stays until the last box is taken away, and then closes. A box is taken away
    // once every command has gone out or failed, and what that set off has run.
    void failuresWhileWaiting()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, boxes);
        NameServer nameServer;
        QVERIFY(nameServer.isOpen());
        nameServer.answer("unreachable.test", "10.9.9.9"); // no route there: the send fails
        QWidget window;
        auto *endpoint = new TNMUDP(0, &window);
        new CloseAfterSending(
            &window, endpoint, [] { return std::optional<std::bitset<256>>(std::bitset<256>()); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList seen; // each box's text, and whether the window was still up under it
        bool atBox = false;
        QTimer reader; // reads each box as it comes up, in the box's own event loop
        reader.setInterval(20);
        connect(&reader, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || atBox)
                return;
            atBox = true;
            const bool allOut
                = QTest::qWaitFor([&] { return !endpoint->Sending(); }, WaitDeadlineMs);
            QCoreApplication::sendPostedEvents(); // what the last answer set off
            seen << box->text() + (window.isVisible() ? " / window up" : " / window gone")
                    + (allOut ? "" : " / commands still out");
            QTest::keyClick(box, Qt::Key_Return);
            atBox = false;
        });
        reader.start();

        for (const QString &name : std::as_const(names))
            Dispatch([&] { SendCommand(Command::Relay1On, name, *endpoint); });
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, WaitDeadlineMs));
        QStringList expected;
        for (const QString &text : std::as_const(boxes))
            expected << text + " / window up";
        QCOMPARE(seen, expected);
        QVERIFY(!endpoint->Sending());
    }
};

QTEST_MAIN(TestCloseAfterSending)
#include "tst_closeaftersending.moc"
