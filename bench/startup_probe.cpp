// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Starts a program and reports, on one line, how long it took until its first top-level window
// was mapped (ms) and its resident memory once the window has settled (KiB):
//   startup_probe PROGRAM [ARGS...]   ->   "<ms> <KiB>"
// The program is then ended. Needs an X server (DISPLAY).
#include "launch.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

static long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const Launched launched = LaunchUntilMapped(argv + 1);
    if (launched.pid < 0) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const long rss = residentKiB(launched.pid);
    EndLaunched(launched);
    if (!launched.mapped) {
        std::fprintf(stderr, "no window appeared\n");
        return 1;
    }
    std::printf("%.2f %ld\n", launched.ms, rss);
    return 0;
}
