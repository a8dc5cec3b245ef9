// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// What the program sets up before its QApplication: the event loop it runs.
void PrepareProcess();

// What the program sets up before its window: the error display and the look of its controls.
void PrepareApplication();

// Runs start-up steps inside the guard: whatever they throw, an EAbort included, ends them and
// is shown in the error box, a throw that is not an Exception as an empty message.
void RunGuarded(const std::function<void()> &steps);

// Creates the control window as the main window and runs the event loop until it is closed.
// Any failure on the way is shown in the error box. Returns the exit code: always 0.
// The QApplication must exist.
int RunApplication();
