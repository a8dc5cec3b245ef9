// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// In-process figures, each beside its floors measured the same way over the same path:
//   press to wire      a click on RELE1ON until the board has the datagram
//                      floors: a bare button whose clicked() calls sendto (its repaints too),
//                      and sendto + recv of the same 9 bytes
//   datagram to label  the board sends until the label has painted the reply (by reply size)
//                      floors: a bare QLabel given the text and repainted, and sendto + recv
//   flood              100,000 datagrams as fast as loopback takes them: the event loop's
//                      longest silence, the time to drain, the last datagram shown, memory
// Runs inside the test network (tests/netns/run.sh): the board is 192.0.2.2 on a veth pair.
// Prints Google Benchmark's own table, then "FIGURE name ours floor unit" lines for bench/run.sh.
#include "app/startup.h"
#include "benchreply.h"
#include "board/tnmudp.h"
#include "peer.h"
#include "window/unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

TForm1 *form;

// The floors that paint: a bare button at RELE1ON's place and a bare label at the reply's, in a
// bare window of the panel's size, with the program's style as the panel has it.
struct Bare {
    QPushButton *button = nullptr;
    QLabel *label = nullptr;
} bare;

// Notes the text a label had when last painted; the paint is done once the event loop's turn
// that delivered the paint event returns (the flush follows in the same turn).
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLabel *label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
    }
    QString painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};
PaintWatch *labelPaints;

// The board's socket, shared by every figure that needs the board at 192.0.2.2:7777.
Peer &board()
{
    static Peer peer(Peer::BoardSide, "192.0.2.2", 7777);
    return peer;
}
std::map<std::string, std::vector<double>> samples; // microseconds, by figure

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

bool waitReadable(int socket)
{
    pollfd ready {socket, POLLIN, 0};
    return ::poll(&ready, 1, 2000) == 1;
}

void record(benchmark::State &state, const std::string &name, std::vector<double> &&us)
{
    state.counters["median_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    samples[name] = std::move(us);
}

void PressToWire(benchmark::State &state)
{
    form->Edit1->setText("192.0.2.2");
    const int socket = board().descriptor();
    char buffer[64];
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        if (!waitReadable(socket) || ::recv(socket, buffer, sizeof buffer, 0) != 9) {
            state.SkipWithError("the click sent nothing");
            break;
        }
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "press to wire", std::move(us));
}

void PressFloor(benchmark::State &state)
{
    static Peer board(Peer::BoardSide, "192.0.2.2", 0);
    static Peer panel(Peer::PanelSide, "192.0.2.1", 0);
    const sockaddr_in to = SocketAddress("192.0.2.2", board.port());
    char buffer[64];
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        ::sendto(panel.descriptor(), "!SetR1_1\r", 9, 0, reinterpret_cast<const sockaddr *>(&to),
            sizeof to);
        waitReadable(board.descriptor());
        ::recv(board.descriptor(), buffer, sizeof buffer, 0);
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "press to wire floor", std::move(us));
}

void PressButtonFloor(benchmark::State &state)
{
    const int socket = board().descriptor();
    char buffer[64];
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        QTest::mouseClick(bare.button, Qt::LeftButton);
        if (!waitReadable(socket) || ::recv(socket, buffer, sizeof buffer, 0) != 9) {
            state.SkipWithError("the bare button sent nothing");
            break;
        }
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "press to wire button floor", std::move(us));
}

std::string replyName(int size, int lineLength)
{
    return std::to_string(size) + (lineLength > 0 ? " lines" : "");
}

void DatagramToLabel(benchmark::State &state)
{
    form->Edit1->setText("192.0.2.2");
    const int socket = board().descriptor();
    const int size = int(state.range(0));
    const int lineLength = int(state.range(1));
    const QByteArray replies[2]
        = {BenchReply(size, 0, lineLength), BenchReply(size, 1, lineLength)};
    const QString texts[2] = {QString::fromLatin1(replies[0]), QString::fromLatin1(replies[1])};
    const sockaddr_in to = SocketAddress("192.0.2.1", 7777);
    std::vector<double> us;
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        const auto start = Clock::now();
        ::sendto(socket, replies[which].constData(), size_t(size), 0,
            reinterpret_cast<const sockaddr *>(&to), sizeof to);
        while (labelPaints->painted != texts[which]) {
            QCoreApplication::processEvents();
            if (Clock::now() - start > std::chrono::seconds(2)) {
                state.SkipWithError("the reply never showed");
                return;
            }
        }
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "datagram to label " + replyName(size, lineLength), std::move(us));
}

void LabelFloor(benchmark::State &state)
{
    static Peer board(Peer::BoardSide, "192.0.2.2", 0);
    static Peer panel(Peer::PanelSide, "192.0.2.1", 0);
    const int size = int(state.range(0));
    const int lineLength = int(state.range(1));
    const QByteArray bytes = BenchReply(size, 0, lineLength);
    const sockaddr_in to = SocketAddress("192.0.2.1", panel.port());
    char buffer[4096];
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        ::sendto(board.descriptor(), bytes.constData(), size_t(size), 0,
            reinterpret_cast<const sockaddr *>(&to), sizeof to);
        waitReadable(panel.descriptor());
        ::recv(panel.descriptor(), buffer, sizeof buffer, 0);
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "datagram to label floor " + replyName(size, lineLength), std::move(us));
}

void LabelPaintFloor(benchmark::State &state)
{
    static Peer panel(Peer::PanelSide, "192.0.2.1", 0);
    const int size = int(state.range(0));
    const int lineLength = int(state.range(1));
    const QByteArray replies[2]
        = {BenchReply(size, 0, lineLength), BenchReply(size, 1, lineLength)};
    const sockaddr_in to = SocketAddress("192.0.2.1", panel.port());
    char buffer[4096];
    std::vector<double> us;
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        const auto start = Clock::now();
        ::sendto(board().descriptor(), replies[which].constData(), size_t(size), 0,
            reinterpret_cast<const sockaddr *>(&to), sizeof to);
        waitReadable(panel.descriptor());
        const auto length = ::recv(panel.descriptor(), buffer, sizeof buffer, 0);
        bare.label->setText(QString::fromLatin1(buffer, int(std::max<ssize_t>(length, 0))));
        bare.label->repaint();
        us.push_back(micros(Clock::now() - start));
    }
    record(state, "datagram to label bare floor " + replyName(size, lineLength), std::move(us));
}

struct FloodResult {
    double longestSilenceMs = 0;
    double drainMs = 0;
    bool lastShown = false;
    long rssGrowth = 0;
    int arrived = 0;
    double cpuPerShownUs = 0; // this thread's CPU over the drain, per datagram that reached us
};

double threadCpuUs()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Not inlined, so that callgrind can count it apart (bench/panel-instructions.sh).
[[gnu::noinline]] FloodResult flood(int datagrams, int roomMs)
{
    form->Edit1->setText("127.0.0.1");
    FloodResult result;
    QObject::connect(form->NMUDP1, &TNMUDP::OnDataReceived, form, [&] { ++result.arrived; });
    // Warm up, so memory after is compared with a panel that has shown replies before.
    {
        std::vector<char> bytes(2048, 'w');
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in panel = SocketAddress("127.0.0.1", 7777);
        for (int i = 0; i < 2000; ++i) {
            ::sendto(s, bytes.data(), size_t(i % 2048), 0,
                reinterpret_cast<const sockaddr *>(&panel), sizeof panel);
            if (i % 16 == 0)
                QTest::qWait(1);
        }
        ::close(s);
        QTest::qWait(200);
    }
    const long before = ResidentBytes();
    const QByteArray last("LAST DATAGRAM OF THE FLOOD");

    QElapsedTimer sinceProbe;
    double longest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceProbe.nsecsElapsed() / 1e6);
        sinceProbe.restart();
    });
    probe.start(1);
    sinceProbe.start();

    const int arrivedBefore = result.arrived;
    const double cpuBefore = threadCpuUs();
    const auto start = Clock::now();
    std::atomic<bool> sent {false};
    std::thread sender([&] {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in panel = SocketAddress("127.0.0.1", 7777);
        std::vector<char> bytes(4096);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(1 + i % 250);
        for (int i = 0; i < datagrams; ++i)
            ::sendto(s, bytes.data(), size_t((i * 37) % 4097), 0,
                reinterpret_cast<const sockaddr *>(&panel), sizeof panel);
        // Room for the last one; more under valgrind, where the panel drains far slower.
        std::this_thread::sleep_for(std::chrono::milliseconds(roomMs));
        ::sendto(s, last.constData(), size_t(last.size()), 0,
            reinterpret_cast<const sockaddr *>(&panel), sizeof panel);
        ::close(s);
        sent = true;
    });
    const QString lastText = QString::fromLatin1(last);
    while (!(sent && form->Label1->text() == lastText)
        && Clock::now() - start < std::chrono::seconds(120))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.drainMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    result.cpuPerShownUs
        = (threadCpuUs() - cpuBefore) / std::max(1, result.arrived - arrivedBefore);
    sender.join();
    probe.stop();
    result.longestSilenceMs = longest;
    result.lastShown = form->Label1->text() == lastText;
    QTest::qWait(200);
    result.rssGrowth = ResidentBytes() - before;
    return result;
}
} // namespace

void registerAll(int iterations)
{
    const auto add = [iterations](const char *name, void (*function)(benchmark::State &)) {
        return benchmark::RegisterBenchmark(name, function)
            ->Iterations(iterations)
            ->Unit(benchmark::kMicrosecond);
    };
    add("PressToWire", PressToWire);
    add("PressFloor", PressFloor);
    add("PressButtonFloor", PressButtonFloor);
    // Reply sizes: one line of 9, 1, 64, 512 and 2,048 bytes, and 2,048 bytes in lines of 30.
    const std::pair<const char *, void (*)(benchmark::State &)> replies[]
        = {{"DatagramToLabel", DatagramToLabel}, {"LabelFloor", LabelFloor},
            {"LabelPaintFloor", LabelPaintFloor}};
    for (const auto &[name, function] : replies) {
        auto *benchmark = add(name, function)->Args({9, 0})->Args({1, 0})->Args({64, 0});
        // A bare label shapes and draws the whole of a long reply, some milliseconds each:
        // a tenth as many of those.
        if (function == LabelPaintFloor)
            benchmark = add(name, function)->Iterations(std::max(1, iterations / 10));
        benchmark->Args({512, 0})->Args({2048, 0})->Args({2048, 30});
    }
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareProcess(); // the program's own event loop
    QApplication application(argc, argv);
    if (!InTestNetwork()) {
        std::fprintf(stderr, "run inside tests/netns/run.sh\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    // VARNEX_BENCH_ITERATIONS and VARNEX_BENCH_FLOOD shrink the run (CI only checks it runs).
    const int iterations = qEnvironmentVariableIntValue("VARNEX_BENCH_ITERATIONS") > 0
        ? qEnvironmentVariableIntValue("VARNEX_BENCH_ITERATIONS")
        : 20000;
    registerAll(iterations);
    PrepareApplication(); // the program's own look, as its start-up sets it
    TForm1 window;
    form = Form1 = &window;
    window.show();
    PaintWatch paints(window.Label1);
    labelPaints = &paints;
    QWidget bareWindow;
    bareWindow.setFixedSize(window.size());
    bare.button = new QPushButton(QStringLiteral("RELE1ON"), &bareWindow);
    bare.button->setGeometry(32, 104, 69, 25);
    bare.label = new QLabel(&bareWindow);
    bare.label->setGeometry(33, 136, 352, 37); // the room the panel's label can show
    Peer bareSender(Peer::PanelSide, "192.0.2.1", 0);
    const sockaddr_in boardAddress = SocketAddress("192.0.2.2", 7777);
    QObject::connect(bare.button, &QPushButton::clicked, [&] {
        ::sendto(bareSender.descriptor(), "!SetR1_1\r", 9, 0,
            reinterpret_cast<const sockaddr *>(&boardAddress), sizeof boardAddress);
    });
    bareWindow.show();
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitForWindowExposed(&bareWindow))
        return 1;

    benchmark::RunSpecifiedBenchmarks();

    const int floodSize = qEnvironmentVariableIntValue("VARNEX_BENCH_FLOOD") > 0
        ? qEnvironmentVariableIntValue("VARNEX_BENCH_FLOOD")
        : 100000;
    const int roomMs = qEnvironmentVariableIntValue("VARNEX_BENCH_FLOOD_ROOM_MS") > 0
        ? qEnvironmentVariableIntValue("VARNEX_BENCH_FLOOD_ROOM_MS")
        : 20;
    const FloodResult f = flood(floodSize, roomMs);

    auto figure = [](const std::string &name, double ours, double floor, const char *unit) {
        std::printf("FIGURE\t%s\t%.2f\t%.2f\t%s\n", name.c_str(), ours, floor, unit);
    };
    // Figures of benchmarks left out by --benchmark_filter are not printed.
    auto latency = [&](const std::string &out, const std::string &name, const std::string &floor) {
        if (samples[name].empty())
            return;
        figure(
            out + " median", percentile(samples[name], 0.5), percentile(samples[floor], 0.5), "us");
        figure(
            out + " p99", percentile(samples[name], 0.99), percentile(samples[floor], 0.99), "us");
    };
    latency("press to wire", "press to wire", "press to wire floor");
    latency("press to wire, bare button", "press to wire", "press to wire button floor");
    for (const std::string size : {"9", "1", "64", "512", "2048", "2048 lines"}) {
        const std::string name = "datagram to label " + size;
        latency(name, name, "datagram to label floor " + size);
        latency(name + ", bare label", name, "datagram to label bare floor " + size);
    }
    figure("flood longest event-loop silence", f.longestSilenceMs, 1, "ms");
    figure("flood drain " + std::to_string(floodSize), f.drainMs, 0, "ms");
    figure("flood last datagram shown", f.lastShown ? 1 : 0, 1, "yes");
    figure("flood RSS growth", double(f.rssGrowth) / 1024.0, 0, "KiB");
    figure("flood datagrams shown", f.arrived, floodSize + 1, "count");
    figure("flood CPU per datagram shown", f.cpuPerShownUs, 0, "us");
    Form1 = nullptr;
    return 0;
}
