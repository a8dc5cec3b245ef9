// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/closekeys.h"

#include "window/keydown.h"

std::optional<std::bitset<256>> CloseKeysDown()
{
    const std::optional<std::bitset<256>> down = KeysDownAtServer();
    const std::optional<std::bitset<256>> modifiers = ModifierKeysAtServer();
    if (!down || !modifiers)
        return std::nullopt;
    return *down & ~*modifiers;
}

void CloseOnFirstPressOnly(QWidget *) { }
