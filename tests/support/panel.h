// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

class QProcess;

// The real program under test (VARNEX_BIN), started with this environment and the settings
// ("NAME=value") given, by the program VARNEX_LAUNCHER names if set (wine); its error output is
// shown in the test's own, or kept for the test to read (keepErrors). Null if it did not start.
std::unique_ptr<QProcess> StartPanel(
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
    const QStringList &settings = {}, bool keepErrors = false);

// This process's environment without what forces Qt's accessibility on: a panel started with it
// finds a screen reader as on a user's desktop, by asking the accessibility bus.
QProcessEnvironment DesktopEnvironment();
