// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The real program's own CPU time per reply: starts it under the X server of DISPLAY, and the
// board (192.168.4.1, the address the panel starts with) sends it a paced stream of replies of
// each kind in turn, round after round. Prints "<kind> <µs of CPU per reply>" per kind and round:
//   reply_stream PROGRAM REPLIES ROUNDS
// CPU time is the sum over the program's threads (schedstat, in nanoseconds), read before and
// after each stream; it includes painting and everything else the program does for a reply.
// Runs inside the test network (tests/netns/run.sh).
#include "benchreply.h"
#include "launch.h"
#include "peer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {
struct Kind {
    const char *name;
    int size;
    int lineLength;
};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || !InTestNetwork()) {
        std::fprintf(
            stderr, "usage, inside tests/netns/run.sh: %s PROGRAM REPLIES ROUNDS\n", argv[0]);
        return 2;
    }
    const int replies = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    Peer board(Peer::BoardSide, "192.168.4.1", 7777);
    char *program[] = {argv[1], nullptr};
    const Launched launched = LaunchUntilMapped(program);
    if (!board.isOpen() || !launched.mapped) {
        std::fprintf(stderr, "no board socket or no window\n");
        EndLaunched(launched);
        return 1;
    }
    // Two variants of each kind in turn, so that every reply changes the label.
    const Kind kinds[] = {{"9", 9, 0}, {"2048", 2048, 0}, {"2048-lines", 2048, 30}};
    // Room to paint each reply before the next.
    const auto period
        = std::chrono::microseconds(qEnvironmentVariableIntValue("VARNEX_STREAM_PERIOD_US") > 0
                ? qEnvironmentVariableIntValue("VARNEX_STREAM_PERIOD_US")
                : 2000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int round = 0; round < rounds; ++round) {
        for (const Kind &kind : kinds) {
            const QByteArray variants[2] = {BenchReply(kind.size, 0, kind.lineLength),
                BenchReply(kind.size, 1, kind.lineLength)};
            board.sendTo("192.0.2.1", 7777, variants[1]); // the first of the stream is not a repeat
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const long long before = CpuNanoseconds(launched.pid);
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; i < replies; ++i) {
                board.sendTo("192.0.2.1", 7777, variants[i % 2]);
                next += period;
                std::this_thread::sleep_until(next);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const long long used = CpuNanoseconds(launched.pid) - before;
            std::printf("%s %.2f\n", kind.name, double(used) / 1000.0 / replies);
        }
    }
    EndLaunched(launched);
    return 0;
}
