// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// A million datagrams of random sizes and bytes at the panel's endpoint, a few from a stranger
// among them: the panel keeps up, never shows a stranger's datagram, ends showing the board's
// last one, and holds its memory.
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/replies.h"
#include "board/tnmudp.h"
#include "peer.h"
#include "window/unit1.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// VARNEX_FLOOD_DATAGRAMS sets another count (the sanitizer build uses fewer).
const int Datagrams = qEnvironmentVariableIntValue("VARNEX_FLOOD_DATAGRAMS") > 0
    ? qEnvironmentVariableIntValue("VARNEX_FLOOD_DATAGRAMS")
    : 1'000'000;
constexpr int StrangerEvery = 99'991; // a prime, so strangers land at odd places
constexpr int InFlight = 8; // well inside the socket's receive buffer: nothing dropped
const QByteArray StrangerMark("STRANGER");

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif

} // namespace

class TestFlood : public QObject {
    Q_OBJECT

private slots:
    void flood()
    {
        QVERIFY2(InTestNetwork(), "run through tests/netns/run.sh");
        QStringList failures;
        SetFailureDisplay([&](const Exception &e) { failures << e.Message(); });
        TForm1 form;
        Form1 = &form;
        form.show();
        form.Edit1->setText("127.0.0.1");

        std::atomic<int> arrived {0};
        bool strangerShown = false;
        // Connected after the form's own handler, so it sees the label as each arrival left it.
        connect(form.NMUDP1, &TNMUDP::OnDataReceived, this, [&] {
            if (form.Label1->text().startsWith(QLatin1String(StrangerMark)))
                strangerShown = true;
            arrived.fetch_add(1, std::memory_order_release);
        });

        std::atomic<long> warmResident {0};
        QByteArray lastFromBoard;
        std::atomic<bool> stalled {false};
        std::thread sender([&] {
            const Peer boardPeer(Peer::PanelSide, "127.0.0.1", 0);
            const Peer strangerPeer(Peer::PanelSide, "127.0.0.2", 0);
            const int board = boardPeer.descriptor();
            const int stranger = strangerPeer.descriptor();
            sockaddr_in panel {};
            panel.sin_family = AF_INET;
            panel.sin_port = htons(7777);
            panel.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::mt19937 random(20150422);
            std::uniform_int_distribution<int> size(0, 4096), byte(0, 255);
            QByteArray payload;
            for (int i = 0; i < Datagrams && !stalled; ++i) {
                const bool fromStranger = i % StrangerEvery == StrangerEvery / 2;
                if (fromStranger) {
                    payload = StrangerMark + QByteArray::number(i);
                } else {
                    payload.resize(size(random));
                    for (char &c : payload)
                        c = char(byte(random));
                    lastFromBoard = payload;
                }
                const auto since = std::chrono::steady_clock::now();
                while (i - arrived.load(std::memory_order_acquire) >= InFlight) {
                    if (std::chrono::steady_clock::now() - since > std::chrono::seconds(10)) {
                        stalled = true; // a datagram was lost, or the panel stopped reading
                        break;
                    }
                    std::this_thread::yield();
                }
                ::sendto(fromStranger ? stranger : board, payload.constData(),
                    size_t(payload.size()), 0, reinterpret_cast<const sockaddr *>(&panel),
                    sizeof panel);
                if (i == 20'000) {
                    while (arrived.load() <= i && !stalled)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    warmResident = -1; // ask the main thread to measure now
                    while (warmResident == -1)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });

        // Our own loop rather than QTest::qWaitFor, which naps between rounds.
        QEventLoop loop;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &loop, [&] {
            if (warmResident == -1)
                warmResident = ResidentBytes();
            if (arrived.load() == Datagrams || stalled)
                loop.quit();
        });
        watch.start(1);
        loop.exec();
        sender.join();
        const bool done = arrived.load() == Datagrams;
        QVERIFY2(done && !stalled,
            qPrintable(
                QStringLiteral("%1 of %2 datagrams arrived").arg(arrived.load()).arg(Datagrams)));
        QVERIFY(!strangerShown);
        QVERIFY(failures.isEmpty());
        QCOMPARE(form.Label1->text(),
            ReplyText(lastFromBoard.constData(), qMin(int(lastFromBoard.size()), 2048)));
        const long growth = ResidentBytes() - warmResident;
        if (AddressSanitized) {
            // Its quarantine keeps freed memory on purpose; leaks are LeakSanitizer's to find.
            qInfo("resident memory grew by %ld bytes (not checked under AddressSanitizer)", growth);
        } else {
            QVERIFY2(growth < 1024 * 1024,
                qPrintable(QStringLiteral("resident memory grew by %1 bytes").arg(growth)));
        }
        Form1 = nullptr;
    }
};

QTEST_MAIN(TestFlood)
#include "tst_flood.moc"
