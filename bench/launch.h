// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

// Starts argv[0] with its arguments and waits until its first top-level window is mapped on the
// X server of DISPLAY (30 s at most). ms is how long that took; pid is -1 if it could not start.
struct Launched {
    pid_t pid = -1;
    double ms = 0;
    bool mapped = false;
};
Launched LaunchUntilMapped(char **argv);

// Ends a program started by LaunchUntilMapped.
void EndLaunched(const Launched &launched);

// Nanoseconds of CPU the process has used, over all its threads (from /proc).
long long CpuNanoseconds(pid_t pid);
