#include "window/closekeys.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace {
// The modifiers, and the mouse buttons, which have virtual-key codes too.
bool neverCloses(int key)
{
    static constexpr int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2,
        VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU,
        VK_RMENU, VK_LWIN, VK_RWIN};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}
} // namespace

std::optional<std::bitset<256>> CloseKeysDown()
{
    std::bitset<256> down;
    for (int key = 1; key < 256; ++key) {
        // The state now, not as of the message in hand: a key let go since counts as up.
        if (!neverCloses(key))
            down[std::size_t(key)] = (GetAsyncKeyState(key) & 0x8000) != 0;
    }
    return down;
}
