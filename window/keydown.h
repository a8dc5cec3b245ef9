#pragma once

#include <QtGlobal>

#include <bitset>
#include <optional>

// The keys down at the X server at this moment, by native scan code; nothing where the window
// system cannot be asked (elsewhere Qt marks a key's repeats itself).
std::optional<std::bitset<256>> KeysDownAtServer();

// Whether the key with this native scan code is down at the X server at this moment.
std::optional<bool> KeyDownAtServer(quint32 nativeScanCode);
