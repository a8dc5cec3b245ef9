// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "launch.h"

#include <dirent.h>
#include <fstream>
#include <string>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

Launched LaunchUntilMapped(char **argv)
{
    Launched launched;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return launched;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    launched.pid = fork();
    if (launched.pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(30);
    while (!launched.mapped && std::chrono::steady_clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root)
                launched.mapped = true;
        }
        if (!launched.mapped) {
            pollfd ready {ConnectionNumber(display), POLLIN, 0};
            poll(&ready, 1, 50);
        }
    }
    launched.ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    XCloseDisplay(display);
    return launched;
}

void EndLaunched(const Launched &launched)
{
    if (launched.pid <= 0)
        return;
    kill(launched.pid, SIGTERM);
    waitpid(launched.pid, nullptr, 0);
}

long long CpuNanoseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            long long ns = 0;
            if (schedstat >> ns)
                total += ns;
        }
        closedir(dir);
    }
    return total;
}
