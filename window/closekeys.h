// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <bitset>
#include <optional>

class QWidget;

// The keys down at this moment that could have asked the window to close: all but the
// modifiers, so that Alt held from Alt+F4 is not taken for F4. By X11 key code on Linux, by
// virtual-key code on Windows; nothing where the window system cannot be asked (Wayland).
std::optional<std::bitset<256>> CloseKeysDown();

// Lets only the first press of a held Alt+F4 close the window where the system itself turns each
// of the key's repeats into another close (Windows): the repeats are that first close. Elsewhere
// nothing: a window manager's closes come without their keys, and the keys held tell them apart.
void CloseOnFirstPressOnly(QWidget *window);
