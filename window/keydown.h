#pragma once

#include <QtGlobal>

#include <optional>

// Whether the key with this native scan code is down at the X server at this moment; nothing
// where the window system cannot be asked (elsewhere Qt marks a key's repeats itself).
std::optional<bool> KeyDownAtServer(quint32 nativeScanCode);
