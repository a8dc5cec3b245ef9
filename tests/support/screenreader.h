// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Switches accessibility on as a screen reader does when it starts: IsEnabled, and
// ScreenReaderEnabled where the bus declares it, on the session's accessibility bus (AT-SPI).
// Returns why it failed, or nothing.
QString SwitchScreenReaderOn(int timeoutMs);

// Listens to focus changes as a screen reader does, for as long as it lives. With a listener on
// the bus, Qt's accessibility bridge hands every key to the screen readers' registry first and
// then re-sends it to the panel, as a copy without its time. Events reach it while the test's
// event loop runs (Qt's dispatches GLib's).
class FocusListener {
public:
    FocusListener();
    ~FocusListener();
    FocusListener(const FocusListener &) = delete;
    FocusListener &operator=(const FocusListener &) = delete;

    bool isRegistered() const { return m_registered; }
    int focusChanges() const { return m_changes; }

private:
    void *m_listener; // AtspiEventListener
    bool m_registered = false;
    int m_changes = 0;
};
