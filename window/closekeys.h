#pragma once

#include <bitset>
#include <optional>

// The keys down at this moment that could have asked the window to close: all but the
// modifiers, so that Alt held from Alt+F4 is not taken for F4. By X11 key code on Linux, by
// virtual-key code on Windows; nothing where the window system cannot be asked (Wayland).
std::optional<std::bitset<256>> CloseKeysDown();
