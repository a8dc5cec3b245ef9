// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

// How long a test waits for what it expects (a window, a datagram, a box, an event): enough for
// a busy two-core machine running several tests at once. A test that passes never waits it out;
// a wait that shows that nothing comes stays short, where it is written.
constexpr int WaitDeadlineMs = 60000;
