// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Whether the real program's memory grows with every flood of datagrams, or only once: starts it
// under the X server of DISPLAY and, from the board (192.168.4.1, the address the panel starts
// with), sends it FLOODS floods of DATAGRAMS replies each, as fast as the socket takes them.
// After each flood it waits until the program has drained it (its CPU time stands still for a
// second), then prints "<flood> <resident KiB>"; flood 0 is before the first.
//   flood_memory DATAGRAMS FLOODS PROGRAM [ARGS...]
// A program that grows by about the same again with each flood holds on to something per
// datagram: a leak. One that grows once and then stays has filled caches (fonts, glyphs, the
// allocator's pools). Runs inside the test network (tests/netns/run.sh); the program may be
// Wine with a Windows build.
#include "launch.h"
#include "peer.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {
long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Until the process has used no CPU for a whole second.
void waitUntilIdle(pid_t pid)
{
    long long before = CpuNanoseconds(pid);
    while (true) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long now = CpuNanoseconds(pid);
        // A tick of the event loop's own timers is not work.
        if (now - before < 20'000'000)
            return;
        before = now;
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DATAGRAMS FLOODS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const long datagrams = std::atol(argv[1]);
    const int floods = std::atoi(argv[2]);
    if (!InTestNetwork()) {
        std::fprintf(stderr, "run me through tests/netns/run.sh\n");
        return 2;
    }
    Peer board(Peer::BoardSide, "192.168.4.1", 7777);
    if (!board.isOpen())
        return 1;
    const Launched panel = LaunchUntilMapped(argv + 3);
    if (!panel.mapped) {
        std::fprintf(stderr, "the program's window did not show\n");
        EndLaunched(panel);
        return 1;
    }
    waitUntilIdle(panel.pid);
    std::printf("0 %ld\n", residentKiB(panel.pid));
    for (int flood = 1; flood <= floods; ++flood) {
        for (long i = 0; i < datagrams; ++i)
            board.sendTo("192.0.2.1", 7777, "T=" + QByteArray::number(qlonglong(i)) + "\r\n");
        waitUntilIdle(panel.pid);
        std::printf("%d %ld\n", flood, residentKiB(panel.pid));
        std::fflush(stdout);
    }
    EndLaunched(panel);
    return 0;
}
