// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <bitset>
#include <functional>
#include <optional>

// The keys down at the X server at this moment, by native scan code; nothing where the window
// system cannot be asked (elsewhere Qt marks a key's repeats itself).
std::optional<std::bitset<256>> KeysDownAtServer();

// The keys the X server takes as modifiers (Shift, Control, Alt, the logo keys...).
std::optional<std::bitset<256>> ModifierKeysAtServer();

// Whether the key with this native scan code is down at the X server at this moment.
std::optional<bool> KeyDownAtServer(quint32 nativeScanCode);

// How the key filters ask: the two functions above, or a test's stand-in.
using KeysDownQuery = std::function<std::optional<std::bitset<256>>()>;
using KeyDownQuery = std::function<std::optional<bool>(quint32 nativeScanCode)>;
